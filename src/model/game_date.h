// The battle calendar and the weather model.
#pragma once

#include <cstdint>

namespace ov::model {

inline constexpr int SEASON_MAX = 2;
inline constexpr int MONTH_MAX = 12;
inline constexpr int WEATHER_UNKOWN = -1;

bool IsLeapYear(int year);

struct GameDate
{
    int32_t year = 1900;
    uint16_t month = 1;
    uint16_t day = 1;
    int32_t time = 0; // step within the day, 0 .. 2 x day length - 1

    // Days since 1 January 1900.
    static bool FromDayCount(int days, int time, GameDate& out);
    // One step on; at the end of a day the date moves on by one day.
    static bool Advance(GameDate& date, int dayLength);
    // 1 (winter) for December, January and February, else 0.
    static int SeasonOf(const GameDate& date);
    static bool IsNightTime(const GameDate& date) { return date.time < 0 || date.time > 2; }
};

class KVORDocument;

struct CWeather
{
    int32_t weather_ = 0;
    int32_t nextWeather_ = WEATHER_UNKOWN;
    int32_t candidate = 0;
    const void* tableSource = nullptr;
    uint8_t decideTable[SEASON_MAX][7][7] = {};
    uint8_t displayBytes[2] = {};

    bool Init(int season, const void* source);
    bool LoadDecideTable();
    // The planned weather: the heaviest weight (later wins a tie), or the
    // planned next weather when keep x 100 >= a draw of 0-99.
    int DecideNext(int season, float keep, KVORDocument& doc);
    void Advance();
    uint8_t GetByte(int pos) const { return (pos == 0 || pos == 1) ? displayBytes[pos] : 0; }
    void SetByte(int pos, uint8_t v)
    {
        if (pos == 0 || pos == 1)
            displayBytes[pos] = v;
    }
};

} // namespace ov::model
