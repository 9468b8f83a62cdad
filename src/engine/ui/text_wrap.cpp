#include "engine/ui/text_wrap.h"

#include <cstring>

namespace ov::ui {

namespace {

bool IsWrapLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0xA0) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

void FreeStringList(StringList* list)
{
    if (list)
        list->clear();
}

void WrapTextToLines(StringList* list, const char* text, int maxChars)
{
    if (!list)
        return;
    FreeStringList(list);
    if (!text)
        return;
    if (maxChars < 1)
        maxChars = 1;
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        std::string line;
        int counted = 0;
        while (i < length) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\n') {
                ++i;
                break;
            }
            if (c == '\\' && i + 1 < length && text[i + 1] == 'n') {
                i += 2;
                break;
            }
            if (c <= 0x20 || c == 0x7F) {
                line += char(c);
                ++i;
                continue;
            }
            // A lead byte takes its second byte along (none at the end of the text).
            const size_t width = IsWrapLeadByte(c) && i + 1 < length ? 2 : 1;
            line.append(text + i, width);
            i += width;
            if (++counted == maxChars) {
                // A newline right after the full line is its break, not an empty line.
                if (i < length && text[i] == '\n')
                    ++i;
                break;
            }
        }
        list->push_back(std::move(line));
    }
}

}  // namespace ov::ui
