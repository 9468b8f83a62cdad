// Scenario set-up of the rules' command-line tools.
#include "harness/rules/tool_map_setup.h"

#include "host/base/log.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/save_game.h"
#include "rules/map/map_state.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace ov::rules {

using namespace ov::model;

bool ParseToolInt(const char* s, long long lo, long long hi, long long& out)
{
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (!*s || *end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool ParseRuleOptionArg(const std::string& text, std::pair<int, int>& out)
{
    size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= text.size())
        return false;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + eq || n < 0 || n > 76)
        return false;
    long v = std::strtol(text.c_str() + eq + 1, &end, 10);
    if (*end || v < -1000000 || v > 1000000)
        return false;
    out = {int(n), int(v)};
    return true;
}

bool SetUpToolMap(KVORDocument& doc, const std::string& mapFile,
                  const std::vector<std::pair<int, int>>& options, std::string& error)
{
    std::filesystem::path map(mapFile);
    // The map is read as the game reads it, from the Map folder of a data
    // root: a map file lying anywhere else would not find its tables.
    std::string folder = std::filesystem::absolute(map).parent_path().filename().string();
    for (char& c : folder)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::error_code ec;
    // A map that is not there is named before the tables are read, so its one
    // line comes first rather than after every table's.
    if (!std::filesystem::is_regular_file(map, ec)) {
        error = std::filesystem::is_directory(map, ec) ? "is a folder, not a map file" : "no such map file";
        OV_LOG_ERROR("map", "%s: %s", mapFile.c_str(), error.c_str());
        return false;
    }
    if (folder != "map") {
        error = "not inside a data root's Map folder (DATAROOT/Map/" + map.filename().string() + ")";
        OV_LOG_ERROR("map", "%s: %s", mapFile.c_str(), error.c_str()); // as the loader logs its refusals
        return false;
    }
    SetModelDataRoot(std::filesystem::absolute(map).parent_path().parent_path().string());
    doc.initialize();
    MapDataLoader loader;
    if (!loader.LoadMap(doc, map.filename().string().c_str())) {
        error = loader.lastError();
        return false;
    }
    for (auto [n, v] : options)
        doc.turn().setRuleOption(n, v);
    InstallRulesServices(doc);
    rebuildScoutedLayers(doc);
    refreshTroopLayers(doc);
    return true;
}

uint64_t DocumentHash(KVORDocument& doc)
{
    std::vector<uint8_t> bytes(WriteSaveGame(doc, nullptr));
    bytes.resize(WriteSaveGame(doc, bytes.data()));
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    return h;
}

} // namespace ov::rules
