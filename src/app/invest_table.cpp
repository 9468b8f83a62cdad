/*
 * Turns the investment file into one process-wide list of rows and moves their levels between
 * three places: the rows, the system save block and the turn's rule options. LoadInvestTable must
 * fill the list before the sync, store and apply calls have anything to work on. A kind's id is
 * its index in the name and option arrays, while the save block is indexed by a row's place in the
 * list. Levelled rows give their level as the option value; switch rows give their state negated.
 */
#include "app/invest_table.h"

#include "app/app_log.h"
#include "engine/core/byte_io.h"
#include "host/base/text_code.h"
#include "model/facility_levels.h"
#include "model/turn_state.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace ov::platform;

namespace ov::app {

namespace {

// Names in Shift-JIS, as the file carries them.
constexpr const char* const KIND_NAMES_UTF8[INVEST_KINDS] = {
    "教育訓練",           "造兵の効率化（空）", "造兵の効率化（陸）", "造兵の効率化（海）",
    "研究機材の導入",     "ライン増設",         "気象予報装置の研究", "徴収額の増加",
    "生産性の向上（空）", "生産性の向上（陸）", "生産性の向上（海）", "補給物資の簡素化",
    "最新電索装置の発明", "精密射撃訓練",       "生産循環の向上",     "相場の均一化",
};
// Parallel to KIND_NAMES_UTF8: entry i is the rule option of kind i, so both arrays must be
// reordered together, with the switch kinds kept from index 11 on.
constexpr int KIND_OPTIONS[INVEST_KINDS] = {52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 7, 31, 43, 4, 3};
constexpr int FIRST_SWITCH_KIND = 11;
constexpr const char* INVEST_FILE = "/DATA/INTER/INVEST.DAT";

const std::array<std::string, INVEST_KINDS>& KindNamesSjis()
{
    // Converted once, on first use, and kept for the program's life, so the pointers
    // InvestKindName hands out stay valid.
    static const std::array<std::string, INVEST_KINDS> names = [] {
        std::array<std::string, INVEST_KINDS> out;
        for (int i = 0; i < INVEST_KINDS; ++i)
            ov::Utf8ToCp932(KIND_NAMES_UTF8[i], out[static_cast<size_t>(i)]);
        return out;
    }();
    return names;
}

float LoadFloat(const uint8_t* p)
{
    // Floats sit at odd offsets such as 81, so no float pointer is laid over the data; the 32 bits
    // are loaded as little-endian and reinterpreted.
    return std::bit_cast<float>(ov::LoadLE<uint32_t>(p));
}

} // namespace

int InvestKindId(const std::string& name)
{
    const auto& names = KindNamesSjis();
    for (int i = 0; i < INVEST_KINDS; ++i)
        if (names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

const char* InvestKindName(int id)
{
    return id >= 0 && id < INVEST_KINDS ? KindNamesSjis()[static_cast<size_t>(id)].c_str() : "";
}

int InvestOptionOfKind(int id)
{
    return id >= 0 && id < INVEST_KINDS ? KIND_OPTIONS[id] : -1;
}

bool IsSwitchKind(int id)
{
    return id >= FIRST_SWITCH_KIND;
}

bool ParseInvestTable(const uint8_t* data, size_t size, std::vector<InvestWorkRow>& rows, std::string* why)
{
    rows.clear();
    // A partial row at the end is dropped: 400 bytes give 2 rows of 157.
    const size_t count = data ? size / INVEST_ROW_BYTES : 0;
    if (count == 0) {
        if (why)
            *why = "no whole " + std::to_string(INVEST_ROW_BYTES) + "-byte row in " + std::to_string(size) +
                   " bytes";
        return false;
    }
    for (size_t i = 0; i < count && rows.size() < INVEST_MAX_ROWS; ++i) {
        const uint8_t* p = data + i * INVEST_ROW_BYTES;
        InvestWorkRow row;
        // The length is capped because a name may fill all 81 bytes with no terminator.
        row.name.assign(reinterpret_cast<const char*>(p),
                        strnlen(reinterpret_cast<const char*>(p), INVEST_NAME_BYTES));
        row.kindId = InvestKindId(row.name);
        if (row.kindId < 0) {
            // The first nine rows are the base facilities' (read by position
            // by the document): no investment is expected there.
            if (i >= static_cast<size_t>(ov::model::kFacilityOptionCount))
                AppLog("INVEST.DAT row %zu: no investment of that name; skipped", i);
            continue;
        }
        row.stepKind = IsSwitchKind(row.kindId) ? 1 : 0;
        row.factors[0] = LoadFloat(p + 81);
        bool finite = std::isfinite(row.factors[0]);
        int levels = 1;
        bool ended = false;
        for (int j = 0; j < 9; ++j) {
            // Row layout: name in bytes 0-80, level 0 factor at 81, nine factors from 85, nine
            // costs from 121, end at 157.
            const float factor = LoadFloat(p + 85 + 4 * j);
            const float cost = LoadFloat(p + 121 + 4 * j);
            finite = finite && std::isfinite(factor) && std::isfinite(cost) && std::fabs(cost) < 2.0e9f;
            // A factor of -1 ends the levels: with it in the place of level 4, levels stays at 4
            // (0 to 3). Later entries are still read and checked, so an unusable number there also
            // drops the row.
            if (!ended && factor == -1.0f)
                ended = true;
            if (!ended)
                ++levels;
            row.factors[static_cast<size_t>(j + 1)] = factor;
            // The 2.0e9 bound keeps the cast within 32 bits; beyond that range the conversion
            // would be undefined.
            row.costs[static_cast<size_t>(j + 1)] =
                std::isfinite(cost) && std::fabs(cost) < 2.0e9f ? static_cast<int32_t>(cost) : 0;
        }
        if (!finite) {
            AppLog("INVEST.DAT row %zu: a factor or cost is not a usable number; skipped", i);
            continue;
        }
        row.levelCount = std::min(levels, INVEST_LEVELS);
        row.unlocked = row.stepKind == 0;
        rows.push_back(std::move(row));
    }
    return true;
}

std::vector<InvestWorkRow>& InvestRows()
{
    static std::vector<InvestWorkRow> rows;
    return rows;
}

bool LoadInvestTable()
{
    if (!InvestRows().empty())
        return true;
    void* data = nullptr;
    const long size = PSystem::LoadFileEx(INVEST_FILE, &data);
    std::string why;
    const bool ok = size > 0 && ParseInvestTable(static_cast<const uint8_t*>(data), static_cast<size_t>(size),
                                                 InvestRows(), &why);
    if (!ok)
        AppLog("investments: %s %s", INVEST_FILE, size > 0 ? why.c_str() : "missing");
    // Reached on failure too; the rows hold copies, so nothing points into the buffer.
    ShellFree(data);
    return ok;
}

void FreeInvestTable()
{
    InvestRows().clear();
}

void SyncInvestFromSystemBlock(const uint8_t* block)
{
    const bool unlocked = block[SYSTEM_BLOCK_INVEST_UNLOCK] != 0;
    auto& rows = InvestRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        InvestWorkRow& row = rows[i];
        const int stored = ov::LoadLE<int32_t>(block + SYSTEM_BLOCK_INVEST_LEVELS + 4 * i);
        if (row.stepKind == 0) {
            // A stored level below the row's base is ignored; one too high is cut to the last
            // level, so 9 on a row of 4 levels becomes 3.
            if (stored >= row.baseLevel)
                row.current = std::clamp(stored, 0, row.levelCount - 1);
        } else {
            row.current = stored != 0 ? 1 : 0;
            row.paid = block[SYSTEM_BLOCK_INVEST_PAID + i] != 0;
            row.unlocked = unlocked;
        }
    }
}

void StoreInvestToSystemBlock(uint8_t* block)
{
    const auto& rows = InvestRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        ov::StoreLE<int32_t>(block + SYSTEM_BLOCK_INVEST_LEVELS + 4 * i, rows[i].current);
        // The parser's limit of 16 rows keeps the 32-bit levels within bytes 0-63 and the marks
        // within 64-79, below the unlock flag at 80, which is not written here.
        block[SYSTEM_BLOCK_INVEST_PAID + i] = rows[i].paid ? 1 : 0;
    }
}

float GetInvestKindFactor(int level, int option)
{
    for (const InvestWorkRow& row : InvestRows())
        if (InvestOptionOfKind(row.kindId) == option)
            return row.factors[static_cast<size_t>(std::clamp(level, 0, row.levelCount - 1))];
    return 1.0f;
}

void ApplyInvestments(ov::model::TurnState& turn)
{
    for (const InvestWorkRow& row : InvestRows()) {
        const int n = InvestOptionOfKind(row.kindId);
        if (n >= 0)
            turn.setRuleOption(n, row.stepKind == 0 ? row.current : (row.current ? 0 : 1));
    }
}

void ResetInvestOptions(ov::model::TurnState& turn)
{
    // Runs over the kinds, not the rows, so the options are reset even with no table loaded.
    for (int id = 0; id < INVEST_KINDS; ++id)
        turn.setRuleOption(InvestOptionOfKind(id), IsSwitchKind(id) ? 1 : 0);
    // The rows follow: levels back to their base, switches off (their
    // options 1), nothing paid; an apply after a new game brings nothing of
    // the game before back.
    for (InvestWorkRow& row : InvestRows()) {
        row.current = row.stepKind == 0 ? row.baseLevel : 0;
        row.paid = false;
    }
}

}  // namespace ov::app
