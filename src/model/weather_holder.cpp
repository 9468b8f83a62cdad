/*
 * Answers weather lookups from two seven-entry tables, and passes load, decide and advance calls
 * on to one owned CWeather, with fallback results once that object is released.
 */
#include "model/weather_holder.h"

namespace ov::model {

namespace {

constexpr int kEffectMask[7] = {0, 1, 3, 31, 7, 7, 31};
constexpr int kRatePercent[7] = {100, 100, 90, 80, 80, 80, 70};

int Known(int weather)
{
    return weather >= 0 && weather <= 6 ? weather : 0;
}

} // namespace

bool IsFeatureOnForLevel(int mask, int weather)
{
    // A mask of 2 is on in weather 2 (effect mask 3) but off in weather 1 (effect mask 1); weather
    // 0 has no bits, so it always gives false.
    return (mask & kEffectMask[Known(weather)]) != 0;
}

int GetWeatherRatePercent(int weather)
{
    return kRatePercent[Known(weather)];
}

WeatherHolder::WeatherHolder() : weather_(std::make_unique<CWeather>())
{
    weather_->weather_ = -1;
    weather_->nextWeather_ = -1;
    weather_->candidate = -1;
}

bool WeatherHolder::LoadTable(int kind, const void* table, int current, int next)
{
    if (!weather_)
        return false;
    // Saved before Init so that a current of -1 keeps the old weather, even when the load fails.
    const int keepCurrent = weather_->weather_;
    const bool ok = weather_->Init(kind, table);
    weather_->weather_ = current != -1 ? current : keepCurrent;
    if (next != -1)
        weather_->nextWeather_ = next;
    return ok;
}

void WeatherHolder::ClearNext(int)
{
    if (weather_)
        weather_->nextWeather_ = 0;
}

int WeatherHolder::DecideNext(int season, float persistence, KVORDocument& doc)
{
    return weather_ ? weather_->DecideNext(season, persistence, doc) : -1;
}

void WeatherHolder::ApplyNext()
{
    if (weather_)
        weather_->Advance();
}

} // namespace ov::model
