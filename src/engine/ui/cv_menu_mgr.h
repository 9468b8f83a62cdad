// The engine's menu manager: the single owner of menu trees. It keeps the
// top-level menus, moves a cursor focus between buttons with the cursor keys,
// reports the current and the decided button, collects the nodes to draw in
// each frame and draws them in depth order, and keeps a clip rectangle and
// the screen rectangles covered by menus. Menu trees come from menu
// documents (LoadMenuDocument) or the creation operations.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_path.h"
#include "engine/ui/cv_menu.h"

namespace ov::core {
class CVScript;
}

namespace ov::ui {

class CVMenuMgr
{
public:
    // The key state source: 1 when the key was released in this poll.
    using KeyReader = int (*)(int key);

    static CVMenuMgr& GetInstance();
    CVMenuMgr();
    virtual ~CVMenuMgr();
    CVMenuMgr(const CVMenuMgr&) = delete;
    CVMenuMgr& operator=(const CVMenuMgr&) = delete;

    void Reset();
    void ReleaseAll();
    void AddRoot(CVMenuBase* node);
    CVMenuBase* GetMenuAt(int n) const { return static_cast<CVMenuBase*>(m_menus.GetAt(n)); }
    CVMenuBase* GetFirstMenu() const { return GetMenuAt(0); }
    CVMenuBase* GetFirstNode(CVMenuBase* root) const;
    CVMenuBase* GetNextNode(CVMenuBase* node, CVMenuBase* root) const;
    int CountMenus(int kind) const;
    int CountNodes(int kind) const;
    void SetFlagAll(int bit, int value);
    void InvalidateAll();
    void WalkAll();
    void CloseAll();
    void UpdateMatrices();

    void SetFocus(CVMenuBase* node);
    void RestoreFocus();
    void FocusFirstButton();
    void SetResult(int id, int decided);
    void ClearResult() { resultId = decidedId = -1; }
    int GetDecidedId() const { return decidedId; }
    void BuildLinks(CVMenuBase* root, const int* options, float weight, float threshold);

    void AddToDrawList(ov::core::CVPtrList* entry);
    void SetDepthLimit(int value) { depthLimit = value, depthLimitOn = 1; }
    void ClearDepthLimit() { depthLimit = 0, depthLimitOn = 0; }
    void SetClipRect(int x, int y, int w, int h);
    void ResetClipRect();
    int AddClipRect(float x, float y, float w, float h);
    int AddNodeClip(CVMenuBase* node);
    void ClearClipList();
    void ClearDrawList() { m_drawList.RemoveAll(-1); }

    void Update();
    void Draw();

    // Creation operations (the menu documents build through these).
    CVMenuWindow* CreateGroup(CVMenuBase* parent, const ov::core::CVVector3& pos);
    CVMenuWindow* CreateWindow(CVMenuBase* parent, const char* image, const ov::core::CVVector3& pos,
                               const ov::core::CVColor& colour, float width, float height, int columns,
                               int rows, float extra, float srcX, float srcY, float srcW, float srcH,
                               int srcOffset, int ownImage, const char* text);
    CVMenuBtn* CreateButton(CVMenuBase* parent, int id, const char* image, const ov::core::CVVector3& pos,
                            const ov::core::CVColor& colour, float width, float height, int columns, int rows,
                            float extra, float srcX, float srcY, float srcW, float srcH, int srcOffset,
                            int ownImage, int notLinkable, const char* text);
    CVMenuText* CreateText(CVMenuBase* parent, int font, int size, int gap, const char* text,
                           const ov::core::CVVector3& pos, int colourNumber, int maxChars, int alignH,
                           int alignV, int vertical, int further, int digits, const char* image);
    CVMenuList* CreateList(CVMenuBase* parent, const ov::core::CVVector3& pos, int visible, int count);
    CVMenuSBar* CreateScrollBar(CVMenuBase* parent, const ov::core::CVVector3& pos);
    CVMenuPBar* CreateProgressBar(CVMenuBase* parent, const ov::core::CVVector3& pos);
    CVMenuBase* CopyTree(CVMenuBase* source, CVMenuBase* parent);
    // Builds the document's trees under `parent` (or as top-level menus).
    void LoadMenuDocument(const ov::core::CVPath& path, CVMenuBase* parent);
    // The same from a document already read; `name` only labels log lines.
    void LoadMenuScript(const ov::core::CVScript& doc, const char* name, CVMenuBase* parent);

    static void SetKeyReader(KeyReader reader);
    static int KeyReleased(int key);

    int mode = 1;
    int active = 0;
    CVMenuBase* focus = nullptr;
    int resultId = -1;
    int decidedId = -1;
    CVMenuBase* focusWindow = nullptr;
    ov::core::CVPath path;
    int coveredArea = 0;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    int depthLimit = 0;
    int depthLimitOn = 0;
    int pointerX = 0, pointerY = 0;
    int button = 0;

    ov::core::CVList& GetClipList() { return m_clipList; }
    const ov::core::CVList& GetDrawList() const { return m_drawList; }

private:
    void Attach(CVMenuBase* node, CVMenuBase* parent, int kind, const ov::core::CVVector3& pos);

    ov::core::CVList m_menus;
    ov::core::CVList m_clipList;
    ov::core::CVList m_drawList;
};

}  // namespace ov::ui
