/*
 * Turns day counts into calendar dates, steps a date through its day and plans weather changes.
 * The date functions work on the GameDate they are given and keep no state. CWeather does keep
 * state: Init fills the weight table that DecideNext reads, DecideNext only returns a candidate,
 * and Advance makes nextWeather_ current. Nothing here stores the candidate in nextWeather_, so
 * the caller must do that before Advance.
 */
#include "model/game_date.h"

#include "host/base/log.h"

#include "model/game_document.h"
#include "model/turn_state.h"

namespace ov::model {

namespace {
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
int MonthLength(int year, int month0)
{
    return kMonthDays[month0] + (month0 == 1 && IsLeapYear(year));
}
} // namespace

bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool GameDate::FromDayCount(int n, int time, GameDate& out)
{
    if (n < 0)
        n = 0;
    int year = 1900;
    while (n >= (IsLeapYear(year) ? 366 : 365)) {
        n -= IsLeapYear(year) ? 366 : 365;
        ++year;
    }
    int month = 0;
    // The year loop leaves n below the year's length, so month stays within 0-11. In 1900, n = 59
    // loses 31 and 28 and gives 1 March.
    while (n >= MonthLength(year, month)) {
        n -= MonthLength(year, month);
        ++month;
    }
    out.year = year;
    out.month = uint16_t(month + 1);
    out.day = uint16_t(n + 1);
    out.time = time;
    return true;
}

bool GameDate::Advance(GameDate& date, int d)
{
    if (d < 1)
        d = 1;
    // With d = 3 the steps run 0-5: at step 5 the day moves on, and the modulo below wraps the
    // time to 0.
    if (date.time == 2 * d - 1) {
        ++date.day;
        int m0 = (date.month >= 1 && date.month <= 12) ? date.month - 1 : 0;
        if (date.day > MonthLength(date.year, m0)) {
            date.day = 1;
            if (++date.month > 12) {
                date.month = 1;
                ++date.year;
            }
        }
    }
    date.time = (date.time + 1) % (2 * d);
    if (date.time < 0)
        date.time = 0;
    return true;
}

int GameDate::SeasonOf(const GameDate& date)
{
    if (date.month < 1 || date.month > MONTH_MAX) {
        OV_LOG_ERROR("model", "month range over. (GameDate)");
        return 0;
    }
    return (date.month == 12 || date.month <= 2) ? 1 : 0;
}

bool CWeather::LoadDecideTable()
{
    for (auto& season : decideTable)
        for (auto& row : season) {
            // With these weights DecideNext picks 0, unless nextWeather_ is 0: that entry is
            // skipped, the others tie at 0 and the last, 6, wins.
            row[0] = 100;
            for (int i = 1; i < 7; ++i)
                row[i] = 0;
        }
    return true;
}

bool CWeather::Init(int, const void* source)
{
    tableSource = source;
    if (!LoadDecideTable()) {
        OV_LOG_ERROR("model", "LoadDecideTable failed.");
        return false;
    }
    weather_ = 0;
    return true;
}

int CWeather::DecideNext(int season, float keep, KVORDocument& doc)
{
    if (season < 0 || season >= SEASON_MAX) {
        OV_LOG_ERROR("model", "season range over. (CWeather)");
        season = 0;
    }
    int current = (weather_ >= 0 && weather_ < 7) ? weather_ : 0;
    int best = 0;
    for (int i = 0; i < 7; ++i) {
        if (i == nextWeather_)
            continue;
        int w = decideTable[season][current][i];
        if (w >= best) {
            candidate = i;
            best = w;
        }
    }
    // With keep 0.5 the draws 0-50 pass, 51 of the 100; even keep 0 passes on a draw of 0.
    if (keep * 100 >= float(doc.turn().randomRange(0, 99)))
        candidate = nextWeather_;
    return candidate;
}

void CWeather::Advance()
{
    if (nextWeather_ == WEATHER_UNKOWN) {
        OV_LOG_ERROR("model", "nextWeather_ is unkown.");
        return;
    }
    weather_ = nextWeather_;
}

} // namespace ov::model
