// Record kind and name prefix to object class.
#include "engine/ui/ui_object_factory.h"

#include "engine/ui/list_object.h"
#include "engine/ui/text_object.h"
#include "engine/ui/ui_link_object.h"
#include "engine/ui/ui_movie_object.h"
#include "engine/ui/ui_pict_object.h"

namespace ov::ui {

namespace {

// Stand-ins that keep the record size and kind code of the real classes.
class UITextPlaceholder final : public UIBaseObject
{
public:
    void LoadLayout(const UILayoutRecord& rec) override
    {
        LoadBase(rec, static_cast<uint16_t>(UILayoutFixedSize(UI_LAYOUT_TEXT)));
        kind = UI_KIND_TEXT;
    }
};

class UIListPlaceholder final : public UIBaseObject
{
public:
    void LoadLayout(const UILayoutRecord& rec) override
    {
        LoadBase(rec, UI_LAYOUT_COMMON_SIZE);
        kind = UI_KIND_LIST;
    }
};

// Null means no maker is installed, and CreateUIObject then builds the built-in class instead.
UIObjectMaker g_textMaker = nullptr;
UIObjectMaker g_listMaker = nullptr;

bool StartsWith(const std::string& s, const char* prefix)
{
    // Searching backwards from position 0 can match only at index 0, so this tests the prefix
    // without scanning the rest; a string shorter than the prefix fails.
    return s.rfind(prefix, 0) == 0;
}

} // namespace

void SetUITextObjectMaker(UIObjectMaker maker)
{
    g_textMaker = maker;
}
void SetUIListObjectMaker(UIObjectMaker maker)
{
    g_listMaker = maker;
}

bool IsUIListName(const std::string& name)
{
    return StartsWith(name, "LIST_");
}
bool IsUIRollName(const std::string& name)
{
    return StartsWith(name, "ROW_ROLL_") || StartsWith(name, "COLUMN_ROLL_");
}

// Gives the caller a newly made object whose layout is still to be loaded. An unknown record kind
// gives nullptr, not the shared null object, so the result has to be tested before use.
UIBaseObject* CreateUIObject(const UILayoutRecord& rec)
{
    switch (rec.kind) {
    case UI_LAYOUT_GROUP:
    case UI_LAYOUT_GROUP2:
        // A list has no record kind of its own here: a group record becomes one through its name.
        // "LIST_ITEMS" takes this branch, while "list_items" stays a plain group.
        if (IsUIListName(rec.name))
            return g_listMaker ? g_listMaker() : new UIListObject;
        return new UIBaseObject;
    case UI_LAYOUT_PICT:
        return new UIPictObject;
    case UI_LAYOUT_TEXT:
        return g_textMaker ? g_textMaker() : new UITextObject;
    case UI_LAYOUT_MOVIE:
        return new UIMovieObject;
    case UI_LAYOUT_LINK:
        return new UILinkObject;
    default:
        return nullptr;
    }
}

}  // namespace ov::ui
