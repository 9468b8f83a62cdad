// Fuzz target: the system data image and the save description over arbitrary bytes.
#include "app/system_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ov::app;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The record is large: grow small inputs into an image with their bytes
    // at the front and their last twelve bytes as the sizes.
    static SystemDataRecord record;
    SystemDataExtras extras;
    std::string why;
    std::vector<uint8_t> image(data, data + size);
    if (size >= 12 && size < SYSTEM_DATA_IMAGE_HEADER) {
        image.assign(SYSTEM_DATA_IMAGE_HEADER, 0);
        std::copy(data, data + size - 12, image.begin());
        std::copy(data + size - 12, data + size, image.begin() + SYSTEM_DATA_RECORD_SIZE);
    }
    if (ParseSystemDataImage(image.data(), image.size(), record, extras, &why))
        (void)ResumeKindOfRecord(record);
    SaveDescription d;
    ReadSaveDescription(data, size, d, &why);
    return 0;
}
