// Menu documents over arbitrary bytes: the trees they build, a few frames of
// the manager with links and focus, the tree paths, and the release.
#include "engine/core/cv_script.h"
#include "engine/ui/cv_menu_mgr.h"

#include <cstddef>
#include <cstdint>

using namespace ov::ui;
using namespace ov::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVScript doc;
    doc.Parse(reinterpret_cast<const char*>(data), size);
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    mgr.ReleaseAll();
    mgr.active = 1;
    mgr.LoadMenuScript(doc, "fuzz", nullptr);
    for (int i = 0; CVMenuBase* m = mgr.GetMenuAt(i); ++i)
        m->ResetTree(0, 0, 0);
    mgr.BuildLinks(mgr.GetFirstMenu(), nullptr, 0.5f, 0.2f);
    for (int f = 0; f < 3; ++f) {
        mgr.Update();
        mgr.Draw();
    }
    for (CVMenuBase* n = mgr.GetFirstNode(nullptr); n; n = mgr.GetNextNode(n, nullptr)) {
        n->PrintTree();
        mgr.AddNodeClip(n);
    }
    mgr.CloseAll();
    mgr.ReleaseAll();
    return 0;
}
