/*
 * Fills one shared table with the unit, plate, shadow and mark pictures of the tactical map, and
 * answers lookups for picture offsets and side colours. Loading reads the picture list first,
 * hands out its entries, then creates the marks; the loaded flag is set last, so a failed list
 * read leaves the next call free to try again. Release clears the same table for a later load. The
 * offset lookups use only the index, while the colour lookups also consult the viewed side.
 */
#include "tactics/unit_images.h"

#include "app/gimage.h"
#include "platform/draw/texture_front.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"

using namespace ov::platform;
using namespace ov::app;

namespace ov::tactics {

namespace {

// Every entry has alpha ff, so no colour can equal the 0 returned for none. Side 4's 0xfff020a0 is
// blue f0, green 20, red a0.
constexpr uint32_t kFull[8] = {0xffff0000, 0xff0000ff, 0xff00ff00, 0xff00ffff,
                               0xfff020a0, 0xffffff00, 0xff00a5ff, 0xffff00ff};
constexpr uint32_t kDark[8] = {0xff6f0000, 0xff00006f, 0xff006f00, 0xff006f6f,
                               0xff680d45, 0xff6f6f00, 0xff00476f, 0xff6f006f};

bool IsViewedOwnSide(int side)
{
    return tacdoc::IsSideInPlay(side) && tacdoc::ViewSide() == side;
}

struct MarkFile
{
    const char* name;
    int w, h;
};
// The order must match the owned[] indexes that LoadUnitImages assigns to the named mark pointers.
constexpr MarkFile kMarks[5] = {{"IMAGE/SLG/SLG_TRANS_MARK01.QVA", 10, 10},
                                {"IMAGE/SLG/SLG_END_MARK01.QVA", 9, 10},
                                {"IMAGE/SLG/SLG_AUTO_MARK02.QVA", 11, 11},
                                {"IMAGE/SLG/PARTS002.QVA", 8, 16},
                                {"IMAGE/SLG/DEV_COUNT.QVA", 18, 20}};

} // namespace

UnitImageTable& GetUnitImages()
{
    static UnitImageTable table;
    return table;
}

void AssignUnitImages(UnitImageTable& t)
{
    for (int i = 0; i < UNIT_IMAGE_COUNT; ++i)
        t.units[i] = t.plates[i] = nullptr;
    const int n = t.list.Count();
    t.shadow = t.list.Image(0);
    if (t.shadow)
        t.shadow->SetCellLayout(40, 30, 0, 0);
    // The last entry is never used: searches stop before it.
    const int last = n - 1;
    int pos = 3;
    // Units and plates draw from one shared position, so an empty entry shifts all later pairs.
    // With six filled entries, last is 5: unit 1 gets entry 3, plate 1 entry 4, and the rest stay
    // null.
    auto next = [&]() -> GImage* {
        while (pos < last) {
            GImage* image = t.list.Image(pos++);
            if (image)
                return image;
        }
        return nullptr;
    };
    for (int i = 1; i < UNIT_IMAGE_COUNT; ++i) {
        t.units[i] = next();
        t.plates[i] = next();
        for (GImage* image : {t.units[i], t.plates[i]})
            if (image)
                image->SetCellLayout(64, 48, 0, 0);
    }
}

bool LoadUnitImages()
{
    UnitImageTable& t = GetUnitImages();
    if (t.loaded)
        return true;
    p_texture_on_device_end(ReleaseUnitImages); // loaded again on the next device
    if (!t.list.Load("/Image/UNIT.BIN"))
        return false;
    AssignUnitImages(t);
    for (int k = 0; k < 5; ++k) {
        auto* image = new GImage();
        image->Load(kMarks[k].name);
        image->SetCellLayout(kMarks[k].w, kMarks[k].h, 0, 0);
        t.owned[k] = image;
    }
    t.transportMark = t.owned[0];
    t.endMark = t.owned[1];
    t.autoMark = t.owned[2];
    t.digits = t.owned[3];
    t.devCount = t.owned[4];
    t.loaded = true;
    return true;
}

void ReleaseUnitImages()
{
    UnitImageTable& t = GetUnitImages();
    for (GImage*& image : t.owned) {
        delete image;
        image = nullptr;
    }
    // These point at the pictures just deleted through owned, so they are only cleared.
    t.transportMark = t.endMark = t.autoMark = t.digits = t.devCount = nullptr;
    for (int i = 0; i < UNIT_IMAGE_COUNT; ++i)
        t.units[i] = t.plates[i] = nullptr;
    t.shadow = nullptr;
    t.list.Release();
    t.loaded = false;
}

int UnitImageLift(int i)
{
    return (i >= 0 && i <= 15) ? -9 : 0;
}

bool UnitImageHasShadow(int i)
{
    return i >= 0 && i <= 15;
}

int UnitLabelOffsetX(int)
{
    return 0;
}

int UnitLabelOffsetY(int i)
{
    if (i >= 16 && i <= 38)
        return -32;
    if (i >= 39 && i <= 53)
        return -30;
    return -28;
}

uint32_t SideColour(int side, bool hideOwn)
{
    if (side < 0 || side > 7)
        return 0;
    if (hideOwn && IsViewedOwnSide(side) && GetTacDisplayState().plateOwnSide == 0)
        return 0;
    return kFull[side];
}

uint32_t SideColourDark(int side, bool hideOwn)
{
    if (side < 0 || side > 7)
        return 0;
    if (hideOwn && IsViewedOwnSide(side))
        return 0;
    return kDark[side];
}

}  // namespace ov::tactics
