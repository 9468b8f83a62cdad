// Fuzz target: the 3D battle tables' loader. The first byte picks one of the
// six ".BIN" files or five CSV sources, the rest is that file; the tables
// are loaded from a folder holding only it and every text field is read.
#include "battle3d/battle_tables.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/path_fold.h"
#include "fuzz_temp.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace ov::battle3d;
using namespace ov::core;

namespace {

// Writes the input as one table file in a temporary folder, loads the battle tables from there,
// and sums the text lengths of four tables so that their fields are really read. The entry point
// empties the folder first, writes the chosen file, points the file manager at the folder and only
// then calls Load. Without a folder, or with empty input, a run ends at once.
size_t FieldBytes(const BattleDataTables& t)
{
    size_t n = 0;
    for (const auto& r : t.terrain) {
        n += FieldText(r.name).size();
        for (const auto& v : r.variant)
            n += FieldText(v).size();
    }
    for (const auto& r : t.scene) {
        n += FieldText(r.model).size();
        for (const auto& side : r.effect)
            for (const auto& e : side)
                n += FieldText(e).size();
    }
    for (const auto& r : t.effect) {
        n += FieldText(r.name).size() + FieldText(r.altName).size();
        for (const auto& e : r.extra)
            n += FieldText(e).size();
    }
    for (const auto& r : t.weapon) {
        n += FieldText(r.folder).size() + FieldText(r.name).size();
        for (const auto& p : r.part)
            n += FieldText(p.model).size() + FieldText(p.folder).size();
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = FuzzTempFolder();
    if (folder.empty() || size == 0)
        return 0;
    const BattleTableFile* files[] = {&kTerrainFile, &kSceneFile, &kMatrixFile, &kEffectFile,
                                      &kWeaponFile,  &kSoundFile};
    // Picks 0 to 5 take the binary name and 6 to 10 the CSV name of the first five entries. A
    // first byte of 17 gives 17 % 11 = 6, so files[0].csv; 16 gives 5, the sound file, which is
    // reached only in binary form.
    const int pick = data[0] % 11;
    const BattleTableFile& f = *files[pick < 6 ? pick : pick - 6];
    const char* name = pick < 6 ? f.bin : f.csv;
    std::error_code ec;
    // Both spellings go, so a file from the previous input cannot be loaded along with this one.
    std::filesystem::remove_all(folder + "INFO", ec);
    std::filesystem::remove_all(folder + "info", ec);
    std::filesystem::create_directories(folder + "INFO", ec);
    std::string host;
    if (!ResolveForWrite(folder, name, host))
        return 0;
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    CVFileMgr::ClearHooks();
    CVFileMgr::GetInstance().SetRootPath(folder.c_str());
    auto tables = std::make_unique<BattleDataTables>();
    tables->Load();
    // The volatile store keeps the compiler from dropping the sum.
    volatile size_t bytes = FieldBytes(*tables);
    (void)bytes;
    return 0;
}
