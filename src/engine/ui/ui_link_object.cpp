// Link objects: the link string, piece lookup and placement.
#include "engine/ui/ui_link_object.h"

#include <cstring>
#include <string>

#include "engine/core/name_hash.h"

using namespace ov::core;

namespace ov::ui {

namespace {

// Up to five decimal digits; false when there is none.
bool ReadNumber(const char*& p, int* out)
{
    // The limit of five digits keeps v at 99999 or below, so it cannot overflow. A sixth digit is
    // left at p, where the caller's test for '_' then rejects the string.
    int v = 0, n = 0;
    while (n < 5 && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        ++p;
        ++n;
    }
    *out = v;
    return n > 0;
}

bool EndsWith(const char* s, const char* suffix)
{
    const size_t a = std::strlen(s), b = std::strlen(suffix);
    // The length test must come first: with a suffix longer than s, s + a - b would point before
    // the string.
    return a >= b && std::memcmp(s + a - b, suffix, b) == 0;
}

// Depth first over obj, its subtree, then its following siblings.
UIBaseObject* FindBySuffix(UIBaseObject* obj, const char* suffix)
{
    for (; obj; obj = obj->NextSiblingObject()) {
        if (EndsWith(obj->GetName(), suffix))
            return obj;
        // The recursion goes down before the loop moves on, so a match inside this object's
        // subtree wins over one in a later sibling.
        if (UIBaseObject* hit = FindBySuffix(obj->FirstChildObject(), suffix))
            return hit;
    }
    return nullptr;
}

bool IsPiece(UIBaseObject* const* pieces, UIBaseObject* o)
{
    for (int i = 0; i < 9; ++i)
        if (pieces[i] == o)
            return true;
    return false;
}

void MaskOthers(UIBaseObject* obj, UIBaseObject* const* pieces, float left, float right)
{
    for (; obj; obj = obj->NextSiblingObject()) {
        if (!IsPiece(pieces, obj))
            obj->SetMaskScroll(true, left, right);
        // The descent includes the children of pieces: a piece itself stays unmasked, but objects
        // below it that are not pieces get the mask.
        MaskOthers(obj->FirstChildObject(), pieces, left, right);
    }
}

} // namespace

void UILinkObject::LoadLayout(const UILayoutRecord& rec)
{
    LoadBase(rec, static_cast<uint16_t>(UILayoutFixedSize(UI_LAYOUT_LINK)));
    // Cleared before parsing, so each early return below leaves the link inactive and the other
    // methods do nothing.
    active = centred = grid = false;
    target = nullptr;
    for (UIBaseObject*& p : pieces)
        p = nullptr;
    kind = UI_KIND_LINK;

    // The accepted form is LINK_ or CLINK_, left inset, '_', right inset, '_', target name.
    // "CLINK_12_8_Title" gives a centred link with insets 12 and 8 and the key of "Title".
    const std::string& s = rec.path;
    const char* p = nullptr;
    bool isCentred = false;
    if (s.size() > 6 && s.compare(0, 6, "CLINK_") == 0) {
        p = s.c_str() + 6;
        isCentred = true;
    } else if (s.size() >= 6 && s.compare(0, 5, "LINK_") == 0) {
        p = s.c_str() + 5;
    }
    if (!p)
        return;
    int left = 0, right = 0;
    if (!ReadNumber(p, &left) || *p != '_')
        return;
    ++p;
    if (!ReadNumber(p, &right) || *p != '_')
        return;
    ++p;
    // The rest of the string is hashed whole, so a target name may itself contain underscores.
    targetKey = CalcNameHash(p);
    active = true;
    centred = isCentred;
    insetLeft = left;
    insetRight = right;
}

UIBaseObject* UILinkObject::FindPiece(const char* suffix) const
{
    return FindBySuffix(FirstChildObject(), suffix);
}

void UILinkObject::SetupChildren()
{
    if (!active)
        return;
    target = nullptr;
    if (owner && FirstChildObject()) {
        // The search starts at the first child and includes its siblings, so it covers everything
        // below this link. A miss returns the shared null object, which is kept here as a plain
        // null target.
        UIBaseObject* t = FirstChildObject()->FindById(targetKey, false);
        if (t != GetNullUIObject())
            target = t;
    }
    // The names run row by row, left to right. OnLinkedChange relies on this order when it takes
    // row r from pieces + r * 3.
    static const char* const gridNames[9] = {"_LT", "_CT", "_RT", "_LC", "_CC", "_RC", "_LB", "_CB", "_RB"};
    static const char* const rowNames[3] = {"_L", "_C", "_R"};
    grid = FindPiece("_LT") != nullptr;
    const int n = grid ? 9 : 3;
    for (int i = 0; i < 9; ++i)
        pieces[i] = nullptr;
    for (int i = 0; i < n; ++i) {
        pieces[i] = FindPiece(grid ? gridNames[i] : rowNames[i]);
        if (!pieces[i]) {
            // One missing piece turns the link off, so OnLinkedChange can use its pieces without
            // null tests. Only another LoadLayout can turn it on again.
            active = false;
            return;
        }
    }
    if (target)
        target->SetLink(this);
}

void UILinkObject::OnLinkedChange(UIBaseObject* text, int flag, int width, int align)
{
    if (!active || flag != 0 || !text)
        return;
    // 64-bit so that damaged positions and widths cannot overflow.
    int64_t w = width;
    int64_t x = UITruncate(text->GetPos().x);
    if (grid && w < 160)
        w = 160;
    const int rows = grid ? 3 : 1;
    // Here x is the right edge of the text and is moved to the left edge: x 300 with width 100
    // gives 200. This case wins over centred, but a grid skips it.
    if (!grid && align == 1) {
        x -= w;
        // SetPivot does not mark the cached matrix stale; the SetX calls below do, so the pivot
        // has to be set before them.
        for (int i = 0; i < 3; ++i)
            pieces[i]->SetPivot(0.0f, pieces[i]->GetPivot().y);
    } else if (centred) {
        x -= w / 2;
    }
    // The widths of the first row serve for all rows, so a grid needs equal column widths
    // throughout.
    const float wl = pieces[0]->GetWidth();
    const float wc = pieces[1]->GetWidth();
    for (int r = 0; r < rows; ++r) {
        UIBaseObject* const* row = pieces + r * 3;
        row[0]->SetX(static_cast<float>(x) - wl + static_cast<float>(insetLeft), true);
        row[1]->SetX(static_cast<float>(x + insetLeft), true);
        // A middle piece without width keeps its old scale, which avoids a division by zero.
        if (wc != 0.0f)
            row[1]->SetScaleX(static_cast<float>(w - insetRight) / wc, true);
        row[2]->SetX(static_cast<float>(x + w - insetRight), true);
    }
    if (grid)
        MaskOthers(FirstChildObject(), pieces, static_cast<float>(x), static_cast<float>(x + w));
}

}  // namespace ov::ui
