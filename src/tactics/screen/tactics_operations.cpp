// The tactical screen's calculations.
#include "tactics/screen/tactics_operations.h"

#include "host/base/le_bytes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace ov::tactics {

// The tests run in order of precedence: the last five turns give 30 to 34, exactly ten left gives
// 29, and only then do the round turns 10 to 80 give 21 to 28. Turn 20 of 30 therefore gives 29,
// not 22. A turn past the limit skips the first two tests.
int TurnMilestoneMessage(int turn, int limit)
{
    const int left = limit - turn;
    if (left >= 0 && left <= 4)
        return 34 - left;
    if (left == 10)
        return 29;
    if (turn >= 10 && turn <= 80 && turn % 10 == 0)
        return 20 + turn / 10;
    return 19;
}

// A day has six steps, so day 3, step 4 moved by 5 is 27 steps, which is day 4, step 3. On false
// the outputs are left unwritten.
bool AdvanceCalendar(int day, int step, int64_t k, int* outDay, int* outStep)
{
    const int64_t n = 6 * int64_t(day) + step + k;
    // Floor division keeps a step 0-5 for dates before the start as well.
    int64_t d = n / 6, s = n % 6;
    // For n = -1 the division gives day 0, step -1, which becomes day -1, step 5.
    if (s < 0)
        s += 6, --d;
    if (d < INT_MIN || d > INT_MAX)
        return false;
    *outDay = int(d);
    *outStep = int(s);
    return true;
}

int MapNumberOfScenario(const char* name)
{
    if (!name)
        return 0;
    // The length cap bounds the read when no terminator comes within 260 characters.
    std::string upper(name, strnlen(name, 260));
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("DLCMAP") != std::string::npos)
        return 0;
    // The story's own maps: "CAMP<n>.JQM" reads as 900 + n, "TRAIN<n>.JQM"
    // as 950 + n, for n 1-49 written in digits alone.
    for (const auto& [prefix, base] : {std::pair<const char*, int>{"CAMP", CAMPAIGN_MAP_BASE},
                                       std::pair<const char*, int>{"TRAIN", TRAINING_MAP_BASE}}) {
        const size_t len = std::strlen(prefix);
        if (upper.compare(0, len, prefix) != 0)
            continue;
        const size_t dot = upper.find('.', len);
        // One or two characters must stand between prefix and dot, and the extension must end the
        // name.
        if (dot == std::string::npos || dot == len || dot > len + 2 || upper.compare(dot, std::string::npos, ".JQM") != 0)
            return 0;
        int k = 0;
        for (size_t i = len; i < dot; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(upper[i])))
                return 0;
            k = k * 10 + (upper[i] - '0');
        }
        return k >= 1 && k <= STORY_MAPS_PER_KIND ? base + k : 0;
    }
    int n = 0;
    char tail[8] = {};
    // "MAP%d.JQM": digits after MAP, then the extension.
    if (std::sscanf(upper.c_str(), "MAP%d.%3s", &n, tail) == 2 && std::strcmp(tail, "JQM") == 0)
        return n;
    return 0;
}

int WeatherDisplayValue(int first, int second)
{
    // The second flag wins when both reach 10. Only the low byte counts, read as signed, so 200
    // becomes -56 and fails the test.
    if (int8_t(second) >= 10)
        return 1;
    if (int8_t(first) >= 10)
        return 0;
    return -1;
}

// Only the low two bits cycle; the upper six are kept. Without mode 3, 0x82 goes to 0x80.
uint8_t NextDisplayMode(uint8_t display, bool allowMode3)
{
    int mode = ((display & 3) + 1) % 4;
    if (mode == 3 && !allowMode3)
        mode = 0;
    return uint8_t((display & ~3) | mode);
}

int32_t ReadBlockI32(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return ov::LoadI32(&b[at]);
}

namespace {

// There is no bounds check here: the caller must have made sure that four bytes fit at the offset.
void WriteI32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

constexpr size_t BATTLE_LIST_END = BATTLE_LIST_OFFSET + 4 + size_t(BATTLE_LIST_MAX) * 20;
static_assert(BATTLE_LIST_END <= CAMPAIGN_STATE_BYTES);

} // namespace

int BattleListCount(const std::vector<uint8_t>& block)
{
    if (block.size() < BATTLE_LIST_END)
        return 0;
    // Clamping a damaged count keeps the append offset computed from it inside the list.
    return std::clamp(ReadBlockI32(block, BATTLE_LIST_OFFSET), 0, BATTLE_LIST_MAX);
}

bool AppendBattleEntry(std::vector<uint8_t>& block, const std::array<int32_t, 5>& entry)
{
    if (block.size() < BATTLE_LIST_END)
        return false;
    const int n = BattleListCount(block);
    if (n >= BATTLE_LIST_MAX)
        return false;
    const size_t at = BATTLE_LIST_OFFSET + 4 + size_t(n) * 20;
    for (size_t i = 0; i < 5; ++i)
        WriteI32(block, at + 4 * i, entry[i]);
    WriteI32(block, BATTLE_LIST_OFFSET, n + 1);
    return true;
}

std::array<uint8_t, 13>& ExtraMapBits()
{
    static std::array<uint8_t, 13> bits{};
    return bits;
}

void SetExtraMapBit(int index)
{
    // Index 42 sets bit 2 of byte 5. The 13 bytes have room for 104 bits, but indexes from 100 up
    // are ignored.
    if (index >= 0 && index < 100)
        ExtraMapBits()[size_t(index / 8)] |= uint8_t(1 << (index % 8));
}

int& CampaignScenarioCounter()
{
    static int counter = 0;
    return counter;
}

void RaiseScenarioCounter()
{
    int& counter = CampaignScenarioCounter();
    if (counter < SCENARIO_COUNTER_MAX)
        ++counter;
}

int HexDistanceByColumns(int col1, int row1, int col2, int row2)
{
    // Cube coordinates of an odd-column-shifted grid.
    auto cube = [](int c, int r, int* x, int* z) {
        *x = c;
        *z = r - (c - (c & 1)) / 2;
    };
    int x1, z1, x2, z2;
    cube(col1, row1, &x1, &z1);
    cube(col2, row2, &x2, &z2);
    // From (0,0) to (3,2) the differences are dx 3, dz 1 and dy -4, so the distance is 4.
    const int dx = x2 - x1, dz = z2 - z1, dy = -dx - dz;
    return std::max({std::abs(dx), std::abs(dy), std::abs(dz)});
}

}  // namespace ov::tactics
