#include "model/home_entry.h"

#include <array>
#include <cstring>

namespace ov::model {

namespace {

std::array<char, kMissionTitleSize> g_missionTitle{};

// One-byte characters of Shift-JIS: below 0x80 and the half-width kana 0xA0-0xDF.
bool IsSingleByte(unsigned char c)
{
    return c < 0x80 || (c >= 0xA0 && c <= 0xDF);
}

} // namespace

HomeEntryState& GetHomeEntryState()
{
    static HomeEntryState state;
    return state;
}

void SetHomeEntryReason(int reason, int value)
{
    GetHomeEntryState().reason = reason;
    GetHomeEntryState().value = value;
}

void SetMissionTitle(const char* title)
{
    g_missionTitle.fill(0);
    if (!title)
        return;
    const size_t length = strnlen(title, kMissionTitleSize - 2);
    size_t n = 0;
    while (n < length && n < kMissionTitleCut) {
        const size_t step = IsSingleByte(static_cast<unsigned char>(title[n])) ? 1 : 2;
        n += step;
    }
    // A lead byte whose second byte is missing is dropped.
    if (n > length)
        n -= 2;
    std::memcpy(g_missionTitle.data(), title, n);
}

const char* GetMissionTitle()
{
    return g_missionTitle.data();
}

void ClearMissionTitle()
{
    g_missionTitle.fill(0);
}

} // namespace ov::model
