// Fuzz target: an image-list file (UNIT.BIN, EFFECT.BIN, the object sets)
// split into its pictures, then the unit image table built from it.
#include "tactics/image_list.h"
#include "app/gimage.h"
#include "tactics/unit_images.h"

#include <cstddef>
#include <cstdint>

using namespace ov::app;
using namespace ov::tactics;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UnitImageTable table;
    if (table.list.LoadBytes(data, size, "fuzz")) {
        AssignUnitImages(table);
        for (int i = 0; i < UNIT_IMAGE_COUNT; ++i)
            if (GImage* image = table.units[i]) {
                int x, y, w, h;
                image->GetCellRect(0, &x, &y, &w, &h);
            }
    }
    return 0;
}
