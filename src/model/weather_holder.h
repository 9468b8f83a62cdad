// Weather lookups for the rules and the tactical screen, and the holder that
// gives the tactical screen its weather model.
//
// Weather numbers run 0-6, -1 meaning none; anything else is treated as
// weather 0 (clear), so a bad number from a map or a save reads as no effect.
#pragma once

#include "model/game_date.h"

#include <memory>

namespace ov::model {

class KVORDocument;

// True when `mask` shares a bit with the effect mask of the weather.
bool IsFeatureOnForLevel(int mask, int weather);
// Percent of full effect under the weather: 100 for none.
int GetWeatherRatePercent(int weather);

class WeatherHolder
{
public:
    WeatherHolder();
    ~WeatherHolder() { Release(); }
    WeatherHolder(const WeatherHolder&) = delete;
    WeatherHolder& operator=(const WeatherHolder&) = delete;

    void Release() { weather_.reset(); }
    // Loads the decision table; a current or next weather other than -1 is
    // stored. Answers the load's result (false without a weather object).
    bool LoadTable(int kind, const void* table, int current, int next);
    void ClearNext(int kind);
    int DecideNext(int season, float persistence, KVORDocument& doc);
    void ApplyNext();
    int GetCurrent() const { return weather_ ? weather_->weather_ : -1; }
    int GetNext() const { return weather_ ? weather_->nextWeather_ : -1; }
    int GetFlag(int n) const { return weather_ ? weather_->GetByte(n) : 0; }
    void SetFlag(int n, int value)
    {
        if (weather_)
            weather_->SetByte(n, uint8_t(value));
    }
    CWeather* Get() { return weather_.get(); }

private:
    std::unique_ptr<CWeather> weather_;
};

} // namespace ov::model
