// Fuzz target: the fixed-record tables that the document reads at start-up
// (characters, soldiers, officers, skills, research, development, scenario and
// training lists, investments) and the map loader's character table. The
// input is written as every one of these files in a data root of its own;
// the document then starts up from it and the loader looks up a map's
// character-table entry.
#include "fuzz_temp.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/scenario_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

using namespace ov::model;

namespace {

const char* const kTables[] = {
    "CHARA/CHARA.DAT",        "CHARA/SOLDIER.DAT",           "CHARA/officer.dat",
    "CHARA/CHAR_TABLE.DAT",   "DATA/SLG/SKILL.DAT",          "DATA/SLG/RESEARCH.DAT",
    "DATA/INTER/DEVELOP.DAT", "DATA/INTER/SINARIO_INFO.DAT", "DATA/INTER/TRAINING_INFO.DAT",
    "DATA/INTER/INVEST.DAT",
};

std::string MakeRoot()
{
    const std::string root = FuzzTempFolder();
    if (root.empty())
        return root;
    for (const char* sub : {"CHARA", "DATA", "DATA/SLG", "DATA/INTER"})
        ::mkdir((root + sub).c_str(), 0755);
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string root = MakeRoot();
    static KVORDocument* doc = new KVORDocument();
    if (root.empty())
        return 0;
    SetModelDataRoot(root);
    for (const char* table : kTables) {
        FILE* f = std::fopen((root + table).c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    doc->scenario().Reset();
    doc->initialize();
    (void)doc->tables().getOfficerCount();
    MapDataLoader loader;
    loader.LoadMap(*doc, "MAP1.JQM"); // the character table is read first; the map is missing
    return 0;
}
