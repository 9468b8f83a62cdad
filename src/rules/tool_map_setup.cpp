// Scenario set-up of the rules' command-line tools.
#include "rules/tool_map_setup.h"

#include "model/data_access.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "rules/map_state.h"

#include <cstdlib>
#include <filesystem>

namespace ov::rules {

using namespace ov::model;

bool ParseRuleOptionArg(const std::string& text, std::pair<int, int>& out)
{
    // The '=' needs text on both sides, so "=5" and "12=" stop here.
    size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= text.size())
        return false;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    // The number must end exactly at the '=', so "3x=1" is refused; 0 and 76 are the accepted
    // ends.
    if (end != text.c_str() + eq || n < 0 || n > 76)
        return false;
    long v = std::strtol(text.c_str() + eq + 1, &end, 10);
    // Trailing text fails, and strtol saturates on overflow, so an oversized value fails the range
    // check too.
    if (*end || v < -1000000 || v > 1000000)
        return false;
    out = {int(n), int(v)};
    return true;
}

bool SetUpToolMap(KVORDocument& doc, const std::string& mapFile,
                  const std::vector<std::pair<int, int>>& options, std::string& error)
{
    std::filesystem::path map(mapFile);
    // The root is two levels above the file: "data/maps/a.map" gives "data", and the loader gets
    // only "a.map".
    SetModelDataRoot(map.parent_path().parent_path().string());
    doc.initialize();
    MapDataLoader loader;
    // On failure the document is already initialised, but no options or services have been
    // applied.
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

} // namespace ov::rules
