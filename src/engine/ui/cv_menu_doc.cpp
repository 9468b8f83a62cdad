// Menu documents and the menu manager's creation operations.
#include "engine/core/cv_script.h"
#include "engine/ui/cv_menu_mgr.h"
#include "engine/ui/cv_sprite.h"
#include "engine/ui/ui_math.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::core;

namespace ov::ui {

namespace {

// Counts the top level too, so a node can have at most 18 ancestors in the document. It sizes the
// levels array in LoadMenuScript, where depth runs from 1 to this value.
constexpr int kLevels = 19;      // the loader's level stack
constexpr size_t kPathMax = 127; // node paths live in 128-byte engine strings
constexpr size_t kTextMax = 255; // texts and image names in 256-byte buffers

// The index is the loader's own kind number, matched by the case labels in LoadMenuScript. The
// order is also the search order within a level: all Groups are read before the first Window, and
// Copy must stay last because the loader leaves the level after it.
const char kKindNames[9][16] = {"Group", "Root", "Window", "Btn", "Text", "List", "SBar", "PBar", "Copy"};
enum
{
    KIND_COPY = 8
};

// A text of the document cut to its buffer, with one log line when it was longer.
std::string Bounded(const char* text, const std::string& where)
{
    // A null text becomes an empty one. Exactly 255 characters pass whole; 256 are cut by one and
    // logged under the name given in where.
    std::string s = text ? text : "";
    if (s.size() > kTextMax) {
        OV_LOG_WARN("ui", "VMenuMgr: %s: text of %zu characters cut to %zu", where.c_str(), s.size(),
                     kTextMax);
        s.resize(kTextMax);
    }
    return s;
}

// One sprite entry of the document. The defaults describe a single 1 by 1 cell with no image, and
// they are what a window or button gets when its entry is missing.
struct SpriteDef
{
    std::string image;
    float width = 1, height = 1;
    int columns = 1, rows = 1;
    float srcX = 0, srcY = 0, srcW = 1, srcH = 1;
    // Set to 1 when the entry gave a source position; SetUpWindow keeps it in MENU_BIT_WIDE.
    int srcOffset = 0;
    bool found = false;
};

// Selector 0 reads the local table and every other value the global one, so selector 1 with number
// 3 looks for "SpriteGlobal/#3". A missing entry returns the defaults with found false.
SpriteDef LookUpSprite(const CVScript& doc, float selector, int number)
{
    SpriteDef d;
    char key[64];
    std::snprintf(key, sizeof key, "%s/#%d", selector == 0.0f ? "SpriteLocal" : "SpriteGlobal", number);
    const CVScriptElement* e = doc.FindElement(key);
    if (!e)
        return d;
    d.found = true;
    d.image = Bounded(e->GetString(0), key);
    d.width = e->GetFloat(0, 0), d.height = e->GetFloat(1, 0);
    d.columns = UITruncate(e->GetFloat(2, 0)), d.rows = UITruncate(e->GetFloat(3, 0));
    d.srcX = e->GetFloat(4, -1), d.srcY = e->GetFloat(5, -1);
    // Without a source size of its own, the entry uses its full width and height.
    d.srcW = e->GetFloat(6, d.width), d.srcH = e->GetFloat(7, d.height);
    // Both values at -1, given or by default, mean that no source position was set: the source
    // starts at 0,0 and srcOffset stays 0. An entry that writes 0 and 0 gets the same position but
    // srcOffset 1.
    if (d.srcX == -1 && d.srcY == -1)
        d.srcX = d.srcY = 0;
    else
        d.srcOffset = 1;
    return d;
}

// A grid needs at least one cell each way (it divides the sizes).
int Cells(int n)
{
    return n >= 1 ? n : 1;
}

CVSpriteSetup MakeSetup(const char* image, const CVVector3& pos, const CVColor& colour, float width,
                        float height, int columns, int rows, float srcX, float srcY, float srcW, float srcH,
                        int loadImage)
{
    CVSpriteSetup s;
    std::snprintf(s.path, sizeof s.path, "%s", image ? image : "");
    s.position = pos, s.colour = colour, s.width = width, s.height = height;
    s.columns = Cells(columns), s.rows = Cells(rows);
    s.srcX = srcX, s.srcY = srcY, s.srcWidth = srcW, s.srcHeight = srcH;
    s.loadImage = loadImage;
    return s;
}

} // namespace

// Every creation operation passes through here first. Because it clears the flags, a creator must
// set its own bits after this call or they are lost.
void CVMenuMgr::Attach(CVMenuBase* node, CVMenuBase* parent, int kind, const CVVector3& pos)
{
    node->nodeKind = kind;
    node->position = pos;
    // A child never keeps depth 0: a position of 10, 20, 0 is stored as 10, 20, 1. A top-level
    // menu keeps its 0.
    if (parent && node->position.z == 0.0f)
        node->position.z = 1.0f;
    node->flags.Clear();
    node->flags.SetBit(MENU_BIT_ENABLED, 1).SetBit(MENU_BIT_SELECTABLE, 1);
    // The parent pointer and the child list must agree: GetNextNode and the loader climb by
    // parentNode, while the walks go down through the lists. Without a parent the node becomes a
    // top-level menu.
    node->parentNode = parent;
    (parent ? parent->children : m_menus).AddTail(node);
}

// A group shares the window class but skips SetUpWindow, so it gets no sprite, size or text here.
// Only nodeKind tells it from a window.
CVMenuWindow* CVMenuMgr::CreateGroup(CVMenuBase* parent, const CVVector3& pos)
{
    auto* node = new CVMenuWindow;
    Attach(node, parent, MENU_GROUP, pos);
    return node;
}

// The sprite, sizes and values windows and buttons share.
static void SetUpWindow(CVMenuWindow* node, const char* image, const CVVector3& pos, const CVColor& colour,
                        float width, float height, int columns, int rows, float extra, float srcX, float srcY,
                        float srcW, float srcH, int srcOffset, int ownImage, const char* text)
{
    node->m_pSprite = new CVSprite;
    // The last argument is loadImage, the reverse of ownImage: a node that has its own image does
    // not ask the sprite to load one.
    node->m_pSprite->Setup(
        MakeSetup(image, pos, colour, width, height, columns, rows, srcX, srcY, srcW, srcH, ownImage == 0));
    // The node is as large as one cell, not the sheet. A 256 by 64 sheet with 4 columns and 2 rows
    // gives a node of 64 by 32. Cells keeps a count of 0 from dividing.
    node->nodeSize.Set(width / static_cast<float>(Cells(columns)), height / static_cast<float>(Cells(rows)),
                       0);
    node->sizeCopy = node->nodeSize;
    node->colour = colour;
    node->extraValue = extra;
    node->text = text ? text : "";
    // MENU_BIT_WIDE holds srcOffset for windows and buttons, but the vertical setting for texts,
    // so it can be read only with the node's kind in mind.
    node->flags.SetBit(MENU_BIT_OWN_IMAGE, ownImage).SetBit(MENU_BIT_WIDE, srcOffset);
    node->imageName = image ? image : "";
}

CVMenuWindow* CVMenuMgr::CreateWindow(CVMenuBase* parent, const char* image, const CVVector3& pos,
                                      const CVColor& colour, float width, float height, int columns, int rows,
                                      float extra, float srcX, float srcY, float srcW, float srcH,
                                      int srcOffset, int ownImage, const char* text)
{
    auto* node = new CVMenuWindow;
    Attach(node, parent, MENU_WINDOW, pos);
    SetUpWindow(node, image, pos, colour, width, height, columns, rows, extra, srcX, srcY, srcW, srcH,
                srcOffset, ownImage, text);
    // Set for windows only; a button made by CreateButton does not get this bit.
    node->flags.SetBit(MENU_BIT_SPRITE_UPDATE, 1);
    return node;
}

CVMenuBtn* CVMenuMgr::CreateButton(CVMenuBase* parent, int id, const char* image, const CVVector3& pos,
                                   const CVColor& colour, float width, float height, int columns, int rows,
                                   float extra, float srcX, float srcY, float srcW, float srcH, int srcOffset,
                                   int ownImage, int notLinkable, const char* text)
{
    auto* node = new CVMenuBtn;
    Attach(node, parent, MENU_BUTTON, pos);
    SetUpWindow(node, image, pos, colour, width, height, columns, rows, extra, srcX, srcY, srcW, srcH,
                srcOffset, ownImage, text);
    // A button with this bit is passed over by BuildLinks, RestoreFocus and FocusFirstButton.
    node->flags.SetBit(MENU_BIT_NOT_LINKABLE, notLinkable);
    node->id = id;
    return node;
}

CVMenuText* CVMenuMgr::CreateText(CVMenuBase* parent, int font, int size, int gap, const char* text,
                                  const CVVector3& pos, int colourNumber, int maxChars, int alignH,
                                  int alignV, int vertical, int further, int digits, const char* image)
{
    auto* node = new CVMenuText;
    Attach(node, parent, MENU_TEXT, pos);
    node->font = font, node->textSize = size, node->lineGap = gap;
    node->text = text ? text : "";
    node->colourNumber = colourNumber;
    node->textColour = CVColor{255, 255, 255, 255};
    const int length = static_cast<int>(node->text.GetLength());
    // A limit of 0 means the whole text: "Score" with 0 gets 5.
    node->maxChars = maxChars != 0 ? maxChars : length;
    node->alignH = alignH, node->alignV = alignV;
    node->flags.SetBit(MENU_BIT_WIDE, vertical)
        .SetBit(MENU_BIT_SECOND, further)
        .SetBit(MENU_BIT_DIGITS, digits);
    node->imageName = image ? image : "";
    // The width allows a full text size for each character, so "Score" at size 12 is 60 by 12. The
    // product is formed in 64 bits because length times size could overflow an int.
    node->nodeSize.Set(static_cast<float>(int64_t(length) * size), static_cast<float>(size), 0);
    // The digit sheet is one row of 12 cells, each half as wide as it is high. At size 12 the
    // sheet is 72 by 12 and a cell 6 by 12.
    if (digits) {
        node->digitSprite = new CVSprite;
        node->digitSprite->Setup(MakeSetup(image, pos, CVColor{255, 255, 255, 255}, 6.0f * float(size),
                                           float(size), 12, 1, 0, 0, 6.0f * float(size), float(size), 1));
    }
    return node;
}

CVMenuList* CVMenuMgr::CreateList(CVMenuBase* parent, const CVVector3& pos, int visible, int count)
{
    auto* node = new CVMenuList;
    Attach(node, parent, MENU_LIST, pos);
    // SetItemCount takes the total first and the visible number second, the opposite of this
    // method's own order.
    node->SetItemCount(count, visible);
    return node;
}

CVMenuSBar* CVMenuMgr::CreateScrollBar(CVMenuBase* parent, const CVVector3& pos)
{
    auto* node = new CVMenuSBar;
    Attach(node, parent, MENU_SCROLLBAR, pos);
    return node;
}

CVMenuPBar* CVMenuMgr::CreateProgressBar(CVMenuBase* parent, const CVVector3& pos)
{
    auto* node = new CVMenuPBar;
    Attach(node, parent, MENU_PROGRESSBAR, pos);
    return node;
}

// Rebuilds the source through the creation operations and then does the same for its children, so
// each copy is attached and flagged like a new node. The parent must not be the source or a node
// below it, since the walk over the children would then meet the copies it is adding. A null
// source gives null.
CVMenuBase* CVMenuMgr::CopyTree(CVMenuBase* source, CVMenuBase* parent)
{
    if (!source)
        return nullptr;
    CVMenuBase* copy = nullptr;
    switch (source->nodeKind) {
    case MENU_WINDOW:
    case MENU_BUTTON: {
        auto* w = static_cast<CVMenuWindow*>(source);
        const CVSprite* s = w->m_pSprite;
        // The sprite stores cell sizes while the creation operations expect the whole sheet, so
        // these are multiplied back below. A cell width of 64 with 4 columns is passed as 256,
        // which SetUpWindow divides to 64 again. A node without a sprite counts as one 1 by 1
        // cell.
        float cw = s ? s->cellW : 1, ch = s ? s->cellH : 1;
        int cols = s ? s->columns : 1, rows = s ? s->rows : 1;
        float sx = s ? s->srcX : 0, sy = s ? s->srcY : 0, sw = s ? s->srcCellW * cols : 1,
              sh = s ? s->srcCellH * rows : 1;
        const int own = w->flags.GetBit(MENU_BIT_OWN_IMAGE), off = w->flags.GetBit(MENU_BIT_WIDE);
        CVMenuWindow* n;
        if (source->nodeKind == MENU_BUTTON) {
            auto* b = static_cast<CVMenuBtn*>(source);
            auto* nb = CreateButton(parent, b->id, w->imageName.GetString(), source->position, source->colour,
                                    cw * cols, ch * rows, cols, rows, source->extraValue, sx, sy, sw, sh, off,
                                    own, b->flags.GetBit(MENU_BIT_NOT_LINKABLE), w->text.GetString());
            // CreateButton has no parameter for the state frames, so they must be carried over
            // separately.
            std::memcpy(nb->stateFrames, b->stateFrames, sizeof nb->stateFrames);
            n = nb;
        } else {
            n = CreateWindow(parent, w->imageName.GetString(), source->position, source->colour, cw * cols,
                             ch * rows, cols, rows, source->extraValue, sx, sy, sw, sh, off, own,
                             w->text.GetString());
        }
        if (s && n->m_pSprite) {
            // Cleared first so that the copy ends up with the source's animations alone, in the
            // same order and with nextAnim unchanged.
            n->m_pSprite->ClearAnims();
            for (CVListBase* a = s->anims.GetFirst(); a; a = a->GetNext()) {
                auto* an = static_cast<CVSpriteAnim*>(a);
                n->m_pSprite->AddAnim(an->firstFrame, an->endFrame, an->frameTime, an->repeatCount,
                                      an->nextAnim);
            }
        }
        copy = n;
        break;
    }
    case MENU_TEXT: {
        auto* t = static_cast<CVMenuText*>(source);
        // For a text, MENU_BIT_WIDE is passed on as the vertical argument. The digits bit makes
        // CreateText build a new digit sprite, so the two texts do not share one.
        copy = CreateText(parent, t->font, t->textSize, t->lineGap, t->text.GetString(), source->position,
                          t->colourNumber, t->maxChars, t->alignH, t->alignV, t->flags.GetBit(MENU_BIT_WIDE),
                          t->flags.GetBit(MENU_BIT_SECOND), t->flags.GetBit(MENU_BIT_DIGITS),
                          t->imageName.GetString());
        break;
    }
    case MENU_LIST: {
        auto* l = static_cast<CVMenuList*>(source);
        copy = CreateList(parent, source->position, l->visibleCount, l->itemCount);
        break;
    }
    case MENU_SCROLLBAR:
        copy = CreateScrollBar(parent, source->position);
        break;
    case MENU_PROGRESSBAR:
        copy = CreateProgressBar(parent, source->position);
        break;
    default: // groups, and roots (which no document creates) as groups
        copy = CreateGroup(parent, source->position);
        break;
    }
    // Assigned directly, without a SetState call on the copy.
    copy->displayState = source->displayState;
    for (CVMenuBase* c = source->FirstChild(); c; c = c->NextSibling())
        CopyTree(c, copy);
    return copy;
}

// A document that cannot be read adds no nodes.
void CVMenuMgr::LoadMenuDocument(const CVPath& docPath, CVMenuBase* parent)
{
    CVScript doc;
    if (doc.LoadText(docPath.GetString()))
        LoadMenuScript(doc, docPath.GetString(), parent);
}

// Searches the document depth first by forming paths and asking whether they exist. With one
// window, it tries Group#0 and Root#0, finds Window#0, creates it and searches Window#0/Group#0
// and onwards. When Copy fails on that inner level, it returns to the outer one and tries
// Window#1.
void CVMenuMgr::LoadMenuScript(const CVScript& doc, const char* docName, CVMenuBase* parent)
{
    // The kind and number being tried on one level. Numbers restart at 0 for each kind and must
    // have no gaps: after Btn#0, a missing Btn#1 ends the buttons, and Btn#2 is not reached.
    struct Level
    {
        int kind, index;
    };
    Level levels[kLevels] = {{0, 0}};
    int depth = 1;
    // The node whose children are being read. While it is null, new nodes go to the parent
    // argument, and if that is null too they become top-level menus.
    CVMenuBase* current = nullptr;
    bool deepLogged = false;
    const CVColor white{255, 255, 255, 255};
    auto pop = [&]() {
        if (current)
            current = current->parentNode;
    };
    for (;;) {
        std::string node;
        for (int i = 0; i < depth; ++i) {
            // The longest part, a slash with "Window#" and a ten-digit number, has 18 characters,
            // so the buffer does not cut it.
            char part[48];
            std::snprintf(part, sizeof part, "%s%s#%d", i ? "/" : "", kKindNames[levels[i].kind],
                          levels[i].index);
            node += part;
        }
        Level& deepest = levels[depth - 1];
        const int kind = deepest.kind;
        const CVScriptElement* found = nullptr;
        // Sixteen nested Group#0 parts make exactly 127 characters and are still read; a
        // seventeenth makes 135. The search then goes on with the next kind, whose shorter name
        // may still fit.
        if (node.size() > kPathMax) {
            // A path past the engine string is never formed: the node is not there.
            OV_LOG_WARN("ui", "VMenuMgr: %s: node path %s... longer than %zu characters, not read",
                         docName, node.substr(0, 40).c_str(), kPathMax);
        } else {
            // A node exists if it has a /pos entry, so a node without one is skipped along with
            // its children. A Copy has no /pos: its values stand in the entry itself.
            found = doc.FindElement((kind == KIND_COPY ? node : node + "/pos").c_str());
        }
        if (!found) {
            if (kind != KIND_COPY) {
                deepest.kind += 1, deepest.index = 0;
                continue;
            }
            // The only way out of the loop: every kind has been tried on the top level.
            if (depth == 1)
                break;
            --depth;
            pop();
            // The parent's number is advanced through the array because deepest still refers to
            // the level just left.
            levels[depth - 1].index += 1;
            continue;
        }
        CVMenuBase* inEffect = current ? current : parent;
        auto f = [&](const char* key, int i, float def) {
            return doc.GetFloat((node + key).c_str(), i, def);
        };
        auto text = [&](const char* key) {
            return Bounded(doc.GetString((node + key).c_str(), 0), node + key);
        };
        CVVector3 pos(f("/pos", 0, 0), f("/pos", 1, 0), f("/pos", 2, 0));
        switch (kind) {
        case 0:
            current = CreateGroup(inEffect, pos);
            break;
        case 1:
            break;
        case 2: {
            float selector = f("/sprite", 0, 0);
            SpriteDef d = LookUpSprite(doc, selector, UITruncate(f("/sprite", 1, 0)));
            std::string t = text("/text");
            CVMenuWindow* w =
                CreateWindow(inEffect, selector == 1.0f ? d.image.c_str() : "", pos, white, d.width, d.height,
                             d.columns, d.rows, 0, d.srcX, d.srcY, d.srcW, d.srcH, d.srcOffset, 1, t.c_str());
            // The sprite was given an image path only for selector 1, but the node records the
            // image name for either selector.
            w->imageName = d.image.c_str();
            w->SetState(UITruncate(f("/sprite", 2, 0)), 0);
            // The numbered animations that follow are then the only ones the sprite has. The first
            // missing number ends them.
            w->m_pSprite->ClearAnims();
            for (int i = 0;; ++i) {
                char key[32];
                std::snprintf(key, sizeof key, "/anim#%d", i);
                if (!doc.FindElement((node + key).c_str()))
                    break;
                // The fourth value is a repeat switch: exactly 1 gives a repeat count of -1,
                // anything else a single run. The next animation defaults to -1.
                w->m_pSprite->AddAnim(UITruncate(f(key, 0, 0)), UITruncate(f(key, 1, 0)), f(key, 2, 0),
                                      f(key, 3, 0) == 1.0f ? -1 : 1, UITruncate(f(key, 4, -1)));
            }
            current = w;
            break;
        }
        case 3: {
            int id = UITruncate(f("/id", 0, 0));
            float selector = f("/sprite", 0, 0);
            SpriteDef d = LookUpSprite(doc, selector, UITruncate(f("/sprite", 1, 0)));
            // Each missing /state value falls back on its own, so an entry that holds just 5 gives
            // 5, 1, 2, 3, 1.
            static const float stateDefaults[5] = {0, 1, 2, 3, 1};
            int frames[5];
            for (int i = 0; i < 5; ++i)
                frames[i] = UITruncate(f("/state", i, stateDefaults[i]));
            // The document states the opposite of the flag: /link 0 turns linking off, and a
            // missing entry leaves the button linkable.
            int notLinkable = f("/link", 0, 1) == 0.0f ? 1 : 0;
            std::string t = text("/text");
            CVMenuBtn* b = CreateButton(inEffect, id, selector == 1.0f ? d.image.c_str() : "", pos, white,
                                        d.width, d.height, d.columns, d.rows, 0, d.srcX, d.srcY, d.srcW,
                                        d.srcH, d.srcOffset, 1, notLinkable, t.c_str());
            b->imageName = d.image.c_str();
            // The whole local array is copied, so stateFrames must have room for five ints.
            std::memcpy(b->stateFrames, frames, sizeof frames);
            b->SetState(UITruncate(f("/sprite", 2, 0)), 0);
            current = b;
            break;
        }
        case 4: {
            float selector = f("/sprite", 0, -1);
            SpriteDef d;
            // A text has no sprite unless it asks for one, hence the default of -1. The digits
            // argument below follows d.found, so a sprite number with no entry still gives an
            // ordinary text.
            if (selector != -1.0f)
                d = LookUpSprite(doc, selector, UITruncate(f("/sprite", 1, 0)));
            std::string t = text("/text");
            current = CreateText(inEffect, UITruncate(f("/font", 0, 0)), UITruncate(f("/size", 0, 12)),
                                 UITruncate(f("/size", 1, 0)), t.c_str(), pos, UITruncate(f("/col", 0, 0)),
                                 UITruncate(f("/text", 0, 0)), UITruncate(f("/align", 0, 0)),
                                 UITruncate(f("/align", 1, 0)), UITruncate(f("/vert", 0, 0)), 0,
                                 d.found ? 1 : 0, selector == 1.0f ? d.image.c_str() : "");
            break;
        }
        case 5:
            current =
                CreateList(inEffect, pos, UITruncate(f("/size_y", 0, 0)), UITruncate(f("/data_max", 0, 0)));
            break;
        case 6:
            current = CreateScrollBar(inEffect, pos);
            break;
        case 7:
            current = CreateProgressBar(inEffect, pos);
            break;
        default: { // Copy
            int n = UITruncate(doc.GetFloat(node.c_str(), 0, 0));
            // Copy is the last kind of its level, so the other nodes there already exist and can
            // be a source. On the top level without a parent, the number selects a top-level menu.
            CVMenuBase* source = inEffect ? inEffect->GetChild(-1, n) : GetMenuAt(n);
            // A source that does not exist gives null, and the entry is passed over.
            if (CVMenuBase* copy = CopyTree(source, inEffect)) {
                copy->position = copy->position.Add(CVVector3(doc.GetFloat(node.c_str(), 1, 0),
                                                              doc.GetFloat(node.c_str(), 2, 0),
                                                              doc.GetFloat(node.c_str(), 3, 0)));
                int offset = UITruncate(doc.GetFloat(node.c_str(), 4, -1));
                // Without an offset of its own, each copy shifts its ids by its number plus one:
                // Copy#0 by 1, Copy#2 by 3.
                copy->AddIdOffset(offset == -1 ? deepest.index + 1 : offset);
            }
            deepest.index += 1;
            // Goes straight to the next Copy number. No level is opened below a copy, whose
            // children come from its source.
            continue;
        }
        }
        if (depth < kLevels) {
            // The new node's children are searched from Group#0 before its next sibling is tried.
            levels[depth++] = {0, 0};
            continue;
        }
        // No deeper level is read: the node's children are skipped.
        if (!deepLogged) {
            OV_LOG_WARN("ui", "VMenuMgr: %s: nodes deeper than %d levels not read", docName, kLevels);
            deepLogged = true;
        }
        // Creating the node made it current. As no level is opened for it, this must be undone
        // here, or its sibling would become its child.
        pop();
        deepest.index += 1;
    }
}

}  // namespace ov::ui
