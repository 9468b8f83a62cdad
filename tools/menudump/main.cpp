// menudump DOC: builds the menu document's trees in the engine's menu
// manager and prints one line per node, in walk order: its tree path, kind,
// id (buttons; -1 otherwise) and position.
#include "engine/core/cv_file_mgr.h"
#include "engine/ui/cv_menu_mgr.h"

#include <cstdio>
#include <string>
#include "tool_args.h"

using namespace ov::ui;
using namespace ov::core;

constexpr char kToolUsage[] = "usage: menudump DOC\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc != 2 || argv[1][0] == '-') {
        return ToolUsageError(kToolUsage);
    }
    const std::string file = argv[1];
    size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "./" : file.substr(0, slash + 1);
    CVFileMgr::GetInstance().SetRootPath(folder.c_str());
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    mgr.LoadMenuDocument(CVPath(name.c_str()), nullptr);
    if (mgr.CountNodes(-1) == 0) {
        std::fprintf(stderr, "menudump: %s builds no node\n", argv[1]);
        return 1;
    }
    for (CVMenuBase* n = mgr.GetFirstNode(nullptr); n; n = mgr.GetNextNode(n, nullptr)) {
        int id = n->nodeKind == MENU_BUTTON ? static_cast<CVMenuBtn*>(n)->id : -1;
        std::printf("%s kind %d id %d pos %g %g %g\n", n->PrintTree().GetString(), n->nodeKind, id,
                    n->position.x, n->position.y, n->position.z);
    }
    mgr.ReleaseAll();
    return 0;
}
