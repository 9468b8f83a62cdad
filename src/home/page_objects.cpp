/*
 * Finds layout objects by the hash of their name and writes text, numbers, gauges, pictures and
 * visibility into them. FindBelow turns the UI's null object into a null pointer and the writers
 * test for null, so the result of a lookup can go straight into a writer and a missing object does
 * nothing. No state is kept between calls.
 */
#include "home/page_objects.h"

#include "engine/core/name_hash.h"
#include "engine/ui/text_table.h"
#include "engine/ui/text_wrap.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "home/home_screen.h"

#include <cstdio>
#include <cstring>

using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::home {

uint32_t PressedKeys(uint32_t bits)
{
    return bits & (GetPadTriggered() | UI_BIT_WHEEL_NEG | UI_BIT_WHEEL_POS);
}

UIBaseObject* FindBelow(UIBaseObject* root, const char* name)
{
    if (!root || !name)
        return nullptr;
    UIBaseObject* o = root->FindById(CalcNameHash(name), true);
    return o && o != GetNullUIObject() ? o : nullptr;
}

void SetObjectText(UIBaseObject* o, const char* sjisText)
{
    if (o)
        o->SetText(sjisText ? sjisText : "");
}

void SetObjectNumber(UIBaseObject* o, long long value)
{
    SetObjectText(o, std::to_string(value).c_str());
}

void ShowObject(UIBaseObject* o, bool shown)
{
    if (o)
        SetUITreeVisible(o, shown, true);
}

void SetObjectFill(UIBaseObject* o, float rate)
{
    if (o)
        o->SetFillRate(rate < 0.0f ? 0.0f : rate > 1.0f ? 1.0f : rate, false);
}

bool SetObjectPicture(UIBaseObject* o, const std::string& path)
{
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!o || !dev)
        return false;
    CDrawSurface* texture = nullptr;
    if (!dev->LoadTexture(path.c_str(), &texture, 1, 0, 0) || !texture)
        return false;
    // Only a refused texture is released below. After a successful replace the object goes on
    // using it, so releasing it then would take it away from under the object.
    if (o->ReplaceTexture(texture, true))
        return true;
    dev->ReleaseTexture(texture);
    return false;
}

void ShowLevelMark(UIPlayer* layout, UIBaseObject* root, int level)
{
    // Marks count from 1 and levels from 0: level 0 shows ICN_LV_01, level 9 shows ICN_LV_10. A
    // level outside 0 to 9 matches no mark and hides all ten.
    for (int mark = 1; mark <= 10; ++mark) {
        char name[16];
        std::snprintf(name, sizeof name, "ICN_LV_%02d", mark);
        UIBaseObject* o = root ? FindBelow(root, name) : nullptr;
        if (!root && layout) {
            o = layout->FindObject(CalcNameHash(name));
            if (o == GetNullUIObject())
                o = nullptr;
        }
        ShowObject(o, mark == level + 1);
    }
}

void ShowCheckDialogForm(UIPlayer* dialog, const char* form)
{
    if (!dialog)
        return;
    for (const char* name : kCheckDialogForms) {
        UIBaseObject* o = dialog->FindObject(CalcNameHash(name));
        // The null test must come first, as strcmp may not be given a null pointer.
        if (o != GetNullUIObject())
            ShowObject(o, form && std::strcmp(form, name) == 0);
    }
}

std::string ClipTextLines(const char* text, int maxChars, int maxLines)
{
    StringList lines;
    WrapTextToLines(&lines, text, maxChars);
    std::string out;
    // Lines past maxLines are dropped without a mark. The newline goes before each line but the
    // first, so lines A, B, C with maxLines 2 give A, newline, B and no newline at the end.
    for (int i = 0; i < int(lines.size()) && i < maxLines; ++i) {
        if (i)
            out += '\n';
        out += lines[size_t(i)];
    }
    return out;
}

const char* MessageTextById(uint32_t id)
{
    const TextDataMgr* texts = GetTextDataMgr();
    const char* text = texts ? texts->GetText(id) : nullptr;
    return text ? text : "";
}

std::string CharacterPortraitPath(int portrait)
{
    char path[48];
    std::snprintf(path, sizeof path, "/UI/CHARA/CHARA_%03d.QVA", portrait);
    return path;
}

} // namespace ov::home
