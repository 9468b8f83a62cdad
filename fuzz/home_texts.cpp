// Fuzz target: the mission title cut and the text wrap of the home pages
// with any bytes and line lengths.
#include "engine/ui/text_wrap.h"
#include "model/home_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace ov::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int maxChars = int(data[0]) - 8;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    ov::model::SetMissionTitle(text.c_str());
    if (std::strlen(ov::model::GetMissionTitle()) > ov::model::kMissionTitleCut + 1)
        std::abort();
    StringList lines;
    WrapTextToLines(&lines, text.c_str(), maxChars);
    size_t total = 0;
    for (const std::string& l : lines)
        total += l.size();
    if (total > std::strlen(text.c_str()))
        std::abort();
    return 0;
}
