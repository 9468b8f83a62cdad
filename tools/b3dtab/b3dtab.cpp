// b3dtab: the 3D battle's data tables.
//
//   b3dtab build CSVDIR ROOT   rebuilds the tables from UTF-8 sources into
//                              ROOT/ZEZOZOVEV/INFO/
//   b3dtab dump ROOT           loads them as the battle does under
//                              ROOT/ZEZOZOVEV/ and prints what they hold
//
// CSVDIR holds the five CSV sources under the names the game gives them
// (spelt in UTF-8, in any letter case, without folders) and se.txt, the 64
// sound-effect numbers of the effects. The sources are turned into
// Shift-JIS and read by the battle's own loader in a scratch root, and the
// six tables it writes are copied to ROOT. dump prints each CSV it has to
// open (a table without its ".BIN"), writing back what it rebuilds, then
// the non-empty records, the non-zero matrix entries and the weapon
// category lists ("list CLASS WEAPON..."). Exit 0, 1 on a missing or
// damaged source, 2 for bad arguments.
#include "battle3d/battle_tables.h"
#include "battle3d/scene_main.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/core/path_fold.h"
#include "host/base/text_code.h"
#include "model/data_access.h"
#include "model/game_document.h"
#include "tool_args.h"
#include "tool_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ov::core;

namespace fs = std::filesystem;
using namespace ov::battle3d;

namespace {

constexpr char kToolUsage[] = "usage: b3dtab build CSVDIR ROOT\n       b3dtab dump ROOT\n";

int BtUsage()
{
    return ToolUsageError(kToolUsage);
}

const BattleTableFile* const kCsvTables[] = {&kTerrainFile, &kSceneFile, &kMatrixFile, &kEffectFile,
                                             &kWeaponFile};
// Index i must mean the same table here, in the source array of BattleDataTables and in the list
// that Build copies from. Both commands print kTableNames[i] beside source[i], so a reordering in
// one place alone would mislabel the tables.
const char* const kTableNames[] = {"terrain", "scene", "matrix", "effect", "weapon", "sound"};

const char* SourceName(TableSource s)
{
    switch (s) {
    case TableSource::Binary:
        return "binary";
    case TableSource::Csv:
        return "rebuilt";
    case TableSource::CsvNoSave:
        return "rebuilt, not saved";
    case TableSource::BadCsv:
        return "damaged CSV";
    default:
        return "missing";
    }
}

// ToolReadWhole returns an error text, so an empty result means success. The reason itself is
// dropped and callers print their own message; a file of zero bytes counts as read.
bool ReadHost(const fs::path& p, std::string& out)
{
    return ToolReadWhole(p.string(), out, ToolEmpty::Accept).empty();
}

bool WriteHost(const fs::path& p, const std::string& bytes)
{
    std::error_code ec;
    // The error code overload keeps a failure here from throwing; a folder that could not be made
    // then shows up as a stream that does not open.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Writes a game-named file under the scratch root, its folder made once
// whatever the letter case the names give it.
void StageWrite(const std::string& scratch, const std::string& game, const std::string& bytes)
{
    std::string staged;
    // The first attempt fails while the game folder does not exist yet. The part of the name
    // before the first slash is then created and the name resolved again, so for A/B.csv the
    // folder A is made under the scratch root. A later name that spells the folder in another
    // letter case finds the one already there.
    if (!ResolveForWrite(scratch, game, staged)) {
        fs::create_directories(scratch + game.substr(0, game.find('/')));
        ResolveForWrite(scratch, game, staged);
    }
    WriteHost(staged, bytes);
}

// The target encoding comes first in the argument list and the source encoding second. The lossy
// form is enough because the result is only printed, never written back to a table.
std::string Shown(std::string_view sjis)
{
    return ov::ConvertTextLossy(ov::TextCode::Utf8, ov::TextCode::Cp932, sjis);
}

// Works in three stages: stage all sources in the scratch root, load them there, then copy the
// results. ROOT is not touched unless every source was found and converted, so a missing CSV
// leaves the tables already in ROOT as they were.
int Build(const std::string& csvDir, const std::string& root)
{
    const std::string sources = fs::path(csvDir).string() + "/";
    // This has to be a writable array, since mkdtemp replaces the six X characters in place with
    // the name it chose.
    char templ[] = "/tmp/b3dtab-XXXXXX";
    if (!mkdtemp(templ)) {
        std::fprintf(stderr, "b3dtab: no scratch folder\n");
        return 1;
    }
    const std::string scratch = std::string(templ) + "/";
    // Failures are collected rather than returned at once, so one run names every bad source and
    // still reaches the removal of the scratch folder.
    int status = 0;
    for (const BattleTableFile* t : kCsvTables) {
        const std::string game = t->csv;
        // A name without a slash is kept whole: find gives npos, and npos + 1 wraps to 0.
        const std::string leaf = game.substr(game.find('/') + 1); // Shift-JIS, as the game names it
        std::string host, text, sjis, error;
        if (!ResolveUnderRoot(sources, leaf, host) || !ReadHost(host, text)) {
            std::fprintf(stderr, "b3dtab: %s%s not found\n", sources.c_str(), DiskSpelling(leaf).c_str());
            status = 1;
            continue;
        }
        if (!ov::Utf8ToCp932(text, sjis, &error)) {
            std::fprintf(stderr, "b3dtab: %s: %s\n", host.c_str(), error.c_str());
            status = 1;
            continue;
        }
        // The file is staged under its full game name, folder included, because the loader looks
        // it up by that name below the scratch root.
        StageWrite(scratch, game, sjis);
    }
    // The sound numbers: 64 whole numbers 0-255, blanks and commas between.
    std::string se;
    std::string seHost;
    if (!ResolveUnderRoot(sources, "se.txt", seHost) || !ReadHost(seHost, se)) {
        std::fprintf(stderr, "b3dtab: %sse.txt not found\n", sources.c_str());
        status = 1;
    } else {
        std::string bytes;
        std::istringstream in(se);
        std::string word;
        // Splitting happens twice, first at white space and then at commas: the word "12,7,"
        // becomes "12 7 " and gives the bytes 12 and 7. An empty cell adds no byte and does not
        // hold a place, so "1,,2" gives two bytes, not three.
        while (in >> word) {
            for (char& c : word)
                if (c == ',')
                    c = ' ';
            std::istringstream parts(word);
            long v;
            while (parts >> v) {
                // The size is tested before the push, so bytes never grows past SOUND_BYTES; the
                // first number beyond the limit is reported instead of stored.
                if (v < 0 || v > 255 || bytes.size() >= size_t(SOUND_BYTES)) {
                    std::fprintf(stderr, "b3dtab: se.txt: %ld is not a sound number 0-255 or there are more than %d\n",
                                 v, SOUND_BYTES);
                    status = 1;
                    // Leaves only the loop over this word; the following words are still read, so
                    // further bad numbers are reported as well.
                    break;
                }
                bytes.push_back(char(v));
            }
        }
        // The list was kept within SOUND_BYTES, so this can only lengthen it: a short list is
        // filled up with zeros.
        bytes.resize(size_t(SOUND_BYTES), '\0');
        StageWrite(scratch, kSoundFile.bin, bytes);
    }
    if (status == 0) {
        CVFileMgr::ClearHooks();
        // Load takes no path, so the root must point at the scratch folder before it is called.
        CVFileMgr::GetInstance().SetRootPath(scratch.c_str());
        auto tables = std::make_unique<BattleDataTables>();
        tables->Load();
        const fs::path out = fs::path(root) / "ZEZOZOVEV" / "INFO";
        fs::create_directories(out);
        // Same order as kTableNames and the source array, with the sound table last.
        const BattleTableFile* const all[] = {&kTerrainFile, &kSceneFile, &kMatrixFile,
                                              &kEffectFile,  &kWeaponFile, &kSoundFile};
        for (int i = 0; i < 6; ++i) {
            std::string built, bytes;
            // Only the file name is kept, as the folder part is already given by the output path.
            const std::string name = fs::path(all[i]->bin).filename().string();
            // The order of the tests matters: a damaged CSV is refused whatever lies in the
            // scratch root, and ResolveUnderRoot must fill in the path before ReadHost uses it.
            // One failed table does not keep the others from being copied.
            if (tables->source[i] == TableSource::BadCsv || !ResolveUnderRoot(scratch, all[i]->bin, built) ||
                !ReadHost(built, bytes)) {
                std::fprintf(stderr, "b3dtab: %s was not built (%s)\n", all[i]->bin, SourceName(tables->source[i]));
                status = 1;
                continue;
            }
            WriteHost(out / name, bytes);
            std::printf("%s %s %zu bytes\n", kTableNames[i], (out / name).c_str(), bytes.size());
        }
    }
    std::error_code ec;
    // Reached after failed sources too, so no scratch folder stays behind on those paths. An error
    // in the removal does not change the exit status.
    fs::remove_all(templ, ec);
    return status;
}

// Valid only between BuildWeaponCategoryLists and ReleaseWeaponCategoryLists. A class without
// weapons still prints its number, so the output has one line per class.
void PrintCategoryLists(CSceneMain& scene)
{
    for (int c = 0; c < CATEGORY_CLASSES; ++c) {
        std::printf("list %d", c);
        for (CVListBase* e = scene.CategoryList(c).GetFirst(); e; e = e->GetNext())
            std::printf(" %u", e->GetUserValue());
        std::printf("\n");
    }
}

int Dump(const std::string& root)
{
    const std::string dataRoot = fs::path(root).string() + "/";
    SetDataRoot(dataRoot.c_str());
    ov::model::SetModelDataRoot(dataRoot);
    // The weapons' altitude classes come from the game's own weapon table.
    auto doc = std::make_unique<ov::model::KVORDocument>();
    // A failure is only a warning: the dump goes on with whatever the document holds.
    if (!doc->initialize())
        std::fprintf(stderr, "b3dtab: the game tables under %s did not all load\n", dataRoot.c_str());
    // The model layer is handed a raw pointer while doc stays the owner, so both returns below set
    // it back to null before doc is destroyed.
    ov::model::SetGameDocument(doc.get());

    std::string battleRoot;
    // Finds the folder in whatever letter case it has on disk; the result lacks the trailing
    // slash, which is added when the root is set.
    if (!ResolveUnderRoot(dataRoot, "ZEZOZOVEV", battleRoot)) {
        std::fprintf(stderr, "b3dtab: %sZEZOZOVEV not found\n", dataRoot.c_str());
        ov::model::SetGameDocument(nullptr);
        return 1;
    }
    CVFileMgr::ClearHooks();
    CVFileMgr::GetInstance().SetRootPath((battleRoot + "/").c_str());
    // Must be installed before LoadDataTables, or the CSV files opened during loading would go
    // unreported.
    BattleDataTables::SetCsvObserver([](const char* path) { std::printf("opening CSV %s\n", Shown(path).c_str()); });
    CSceneMain& scene = CSceneMain::GetInstance();
    scene.LoadDataTables();
    // Needs the loaded tables and the game document, so it comes after both are in place.
    scene.BuildWeaponCategoryLists();
    BattleDataTables::SetCsvObserver(nullptr);
    const BattleDataTables& t = scene.Tables();
    for (int i = 0; i < 6; ++i)
        std::printf("table %s %s\n", kTableNames[i], SourceName(t.source[i]));

    for (int i = 0; i < TERRAIN_COUNT; ++i) {
        const TerrainInfoRecord& r = t.terrain[i];
        std::string line = Shown(FieldText(r.name));
        // A record is printed when its name or at least one variant is filled.
        bool any = !line.empty();
        for (const auto& v : r.variant) {
            // The dash holds the place of an empty variant, so the position of a word on the line
            // still tells which variant it is.
            line += " " + std::string(FieldText(v).empty() ? "-" : Shown(FieldText(v)));
            any = any || !FieldText(v).empty();
        }
        if (any)
            std::printf("terrain %d %s\n", i, line.c_str());
    }
    for (int i = 0; i < SCENE_COUNT; ++i) {
        const SceneInfoRecord& r = t.scene[i];
        if (FieldText(r.model).empty() && r.stageCount == 0)
            continue;
        // Scenes are printed counting from 1, so record 0 appears as scene 1.
        std::printf("scene %d %s stages %d", i + 1, Shown(FieldText(r.model)).c_str(), r.stageCount);
        for (int s = 0; s < 2; ++s) {
            std::printf(" | side %d bg %d sky %d sea %d under %d effects", s, r.showBackground[s], r.showSky[s],
                        r.atSea[s], r.underwater[s]);
            for (const auto& e : r.effect[s])
                std::printf(" %s", FieldText(e).empty() ? "-" : Shown(FieldText(e)).c_str());
        }
        std::printf("\n");
    }
    // Both indices are printed counting from 1: the entry at [0][2] appears as "matrix 1 3". A
    // zero entry is skipped as empty.
    for (int a = 0; a < MATRIX_SIZE; ++a)
        for (int d = 0; d < MATRIX_SIZE; ++d)
            if (t.sceneMatrix[a][d])
                std::printf("matrix %d %d scene %d\n", a + 1, d + 1, t.sceneMatrix[a][d]);
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        const EffectInfoRecord& r = t.effect[i];
        // Duration, value and the extra names do not count here: a record with only those set is
        // skipped.
        if (FieldText(r.name).empty() && FieldText(r.altName).empty() && r.sound == 0 && r.count == 0)
            continue;
        std::printf("effect %d %s alt %s count %d duration %d value %g sound %u extra", i,
                    FieldText(r.name).empty() ? "-" : Shown(FieldText(r.name)).c_str(),
                    FieldText(r.altName).empty() ? "-" : Shown(FieldText(r.altName)).c_str(), r.count, r.duration,
                    double(r.value), r.sound);
        for (const auto& e : r.extra)
            std::printf(" %s", FieldText(e).empty() ? "-" : Shown(FieldText(e)).c_str());
        std::printf("\n");
    }
    std::printf("crash %s %s bombs %g %g %g %g\n", Shown(FieldText(t.effectTrailer.crash[0])).c_str(),
                Shown(FieldText(t.effectTrailer.crash[1])).c_str(), double(t.effectTrailer.bomb[0]),
                double(t.effectTrailer.bomb[1]), double(t.effectTrailer.bomb[2]), double(t.effectTrailer.bomb[3]));
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        const BattleWeaponRecord& r = t.weapon[i];
        // Number 0 marks an unused slot. The slot index and the number are printed separately, as
        // they need not agree.
        if (r.number == 0)
            continue;
        std::printf("weapon %d number %d game %d category %d folder %s name %s parts %d", i, r.number,
                    r.gameWeapon, r.category, Shown(FieldText(r.folder)).c_str(), Shown(FieldText(r.name)).c_str(),
                    r.partCount);
        // Parts are chosen by having a model name, not by partCount, so the groups printed can
        // differ in number from the count shown before them.
        for (const BattleWeaponPart& p : r.part)
            if (!FieldText(p.model).empty())
                std::printf(" | %s arms %d effect %d category %d weapon %d", Shown(FieldText(p.model)).c_str(),
                            p.arms, p.effect, p.category, p.weapon);
        std::printf("\n");
    }
    PrintCategoryLists(scene);
    // The lists belong to the scene, which is a shared instance that outlives this function, so
    // they are released explicitly once printed.
    scene.ReleaseWeaponCategoryLists();
    ov::model::SetGameDocument(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    // The count includes the program name, so build needs exactly two arguments after it and dump
    // exactly one; anything else falls through to the usage error.
    if (argc == 4 && std::string(argv[1]) == "build")
        return Build(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "dump")
        return Dump(argv[2]);
    return BtUsage();
}
