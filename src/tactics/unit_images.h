// The unit image table of the tactical map, loaded from "/Image/UNIT.BIN"
// (the shadow, then unit and plate pictures in pairs), the mark images of
// the pieces, the per-picture tables and the side colours.
#pragma once

#include "tactics/image_list.h"

#include <cstdint>

namespace ov::app { class GImage; }

namespace ov::tactics {

constexpr int UNIT_IMAGE_COUNT = 54;

struct UnitImageTable
{
    ov::app::GImage* units[UNIT_IMAGE_COUNT] = {};
    ov::app::GImage* plates[UNIT_IMAGE_COUNT] = {};
    ov::app::GImage* shadow = nullptr;
    ov::app::GImage* transportMark = nullptr;
    ov::app::GImage* endMark = nullptr;
    ov::app::GImage* autoMark = nullptr;
    ov::app::GImage* digits = nullptr;
    ov::app::GImage* devCount = nullptr;
    bool loaded = false;
    TacImageList list; // owns the pictures of UNIT.BIN
    // Owns the mark pictures.
    ov::app::GImage* owned[5] = {};
};

UnitImageTable& GetUnitImages();
// Loads the table once (a second call while loaded returns at once); false
// when "/Image/UNIT.BIN" cannot be read.
bool LoadUnitImages();
void ReleaseUnitImages();
// Builds the table from an image list already read: image 0 the shadow,
// positions 1-2 skipped, then for unit images 1-53 the next non-empty image
// and the next non-empty one after it as its plate; the last entry is never
// used.
void AssignUnitImages(UnitImageTable& table);

// Per-picture tables (index 0-53; other indexes give the first row's values).
int UnitImageLift(int index);
bool UnitImageHasShadow(int index);
int UnitLabelOffsetX(int index);
int UnitLabelOffsetY(int index);

// Side colours, sides 0-7, in the draw packets' colour word (0xAABBGGRR:
// side 0 blue, side 1 red, as the HQ map's gauges and the mini-map show
// them); any other side gives 0. With hideOwn set,
// the viewed own side (in play) gives 0: for the full colour only while the
// option to show the own side's plates is off.
uint32_t SideColour(int side, bool hideOwn = false);
uint32_t SideColourDark(int side, bool hideOwn = false);

}  // namespace ov::tactics
