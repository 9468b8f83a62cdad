/*
 * Turns the settings into the option block of SYSTEM.SAV and back, and returns values outside
 * their ranges to the defaults. One list of offsets, GameOptionFields, serves reading and writing
 * alike, so the two cannot drift apart. Reading checks nothing, so ResetOptionsOutOfRange has to
 * run on the result before the values are relied on. It walks a table of ranges, handles the
 * arrays and the scale separately, and gathers what it reset into one warning.
 */
#include "app/game_options.h"

#include "engine/core/byte_io.h"
#include "host/base/log.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

using namespace ov::core;

namespace ov::app {

namespace {

// The numbers are byte offsets in the saved block, so moving one makes existing saves read
// wrongly. Offset 4 is left out because it holds the float screenScale, which both callers handle
// themselves; 213-215 belong to no field.
template <class IO, class O> void GameOptionFields(IO& io, O& o)
{
    io.num(0, o.windowMode);
    io.num(8, o.skipMode);
    io.num(12, o.autoSpeed);
    io.num(16, o.msgSpeed);
    io.num(20, o.screenEffect);
    io.num(24, o.softEmu);
    io.num(28, o.btMotion);
    io.num(32, o.btCutin);
    io.num(36, o.btSp);
    io.num(40, o.btLandAnime);
    io.num(44, o.btFocus);
    io.num(48, o.msgTransparency);
    io.num(52, o.bgm);
    io.num(56, o.bgmVolume);
    io.num(60, o.se);
    io.num(64, o.seVolume);
    io.num(68, o.voice);
    io.num(72, o.voiceVolume);
    // Twenty values of 4 bytes: 76 + 80 = 156, where winPosX starts.
    io.num(76, o.voiceSwitches);
    io.num(156, o.winPosX);
    io.num(160, o.winPosY);
    io.bytes(164, o.fontName);
    io.num(196, o.troopNum);
    io.num(197, o.bombAnim);
    io.num(198, o.terrLabel);
    io.num(199, o.winLabel);
    io.num(200, o.movingEffect);
    io.num(201, o.levelEffect);
    io.num(202, o.showIncome);
    io.num(203, o.showBuildDlg);
    io.num(204, o.showSwerve);
    io.num(205, o.showTurnEnd);
    io.num(206, o.askSupply);
    io.num(207, o.showSpoil);
    io.num(208, o.showFight);
    io.num(209, o.showFightCond);
    io.num(210, o.intercept);
    io.num(211, o.playChime);
    io.num(212, o.playMoneyAlarm);
    io.num(216, o.moneyAlarm);
    io.num(220, o.cutin);
    io.num(221, o.troopMoveAnim);
    io.num(222, o.autoSave);
    io.num(223, o.autoSaveCountry);
    io.num(224, o.drawInThinking);
    io.num(225, o.windowOpt1);
    io.num(226, o.windowOpt7);
    io.bytes(227, o.slgOverlayA);
    io.bytes(230, o.slgOverlayB);
    io.num(233, o.slgViewToggle);
    io.num(234, o.slgOwnerColours);
    io.num(235, o.battleOpt2);
    io.bytes(236, o.extra);
}

} // namespace

void ReadGameOptions(const uint8_t* bytes, GameOptions& options)
{
    ov::core::LayoutReader in{bytes};
    GameOptionFields(in, options);
    // The four bytes are the float's bit pattern, not a number to convert: 00 00 80 3F loads as
    // 0x3F800000, which is 1.0.
    options.screenScale = std::bit_cast<float>(ov::LoadLE<uint32_t>(bytes + 4));
}

void WriteGameOptions(const GameOptions& options, uint8_t* bytes)
{
    // No field covers these bytes. Zeroing them keeps old buffer contents out of the save, so
    // equal settings give equal blocks.
    bytes[213] = bytes[214] = bytes[215] = 0;
    ov::core::LayoutWriter out{bytes};
    GameOptionFields(out, options);
    ov::StoreLE<uint32_t>(bytes + 4, std::bit_cast<uint32_t>(options.screenScale));
}

namespace {

// The range of every setting the game reads: what the options screen offers,
// or for the settings it does not show, what their users take. A stored value
// outside it (a damaged SYSTEM.SAV) goes back to the default.
struct OptionRange
{
    const char* name;
    // Exactly one of the two member pointers is set, and that tells the setting's type. Both
    // bounds are inclusive.
    int32_t GameOptions::*i32;
    uint8_t GameOptions::*u8;
    int32_t low, high;
};

#define OPT_I32(f, lo, hi) {#f, &GameOptions::f, nullptr, lo, hi}
#define OPT_U8(f, lo, hi) {#f, nullptr, &GameOptions::f, lo, hi}
// A default must lie inside its range, or a reset would leave a value that fails the next check
// too. fontName and extra are not checked and stay as stored.
const OptionRange kOptionRanges[] = {
    OPT_I32(windowMode, 0, 1),       OPT_I32(skipMode, 0, 1),          OPT_I32(autoSpeed, 0, 255),
    OPT_I32(msgSpeed, 0, 255),       OPT_I32(screenEffect, 0, 1),      OPT_I32(softEmu, 0, 1),
    OPT_I32(btMotion, 0, 1),         OPT_I32(btCutin, 0, 1),           OPT_I32(btSp, 0, 1),
    OPT_I32(btLandAnime, 0, 1),      OPT_I32(btFocus, 0, 1),           OPT_I32(msgTransparency, 0, 255),
    OPT_I32(bgm, 0, 1),              OPT_I32(bgmVolume, 0, 127),       OPT_I32(se, 0, 1),
    OPT_I32(seVolume, 0, 127),       OPT_I32(voice, 0, 1),             OPT_I32(voiceVolume, 0, 127),
    OPT_I32(winPosX, -32768, 32767), OPT_I32(winPosY, -32768, 32767),  OPT_I32(moneyAlarm, 0, INT32_MAX),
    OPT_U8(troopNum, 0, 1),          OPT_U8(bombAnim, 0, 1),           OPT_U8(terrLabel, 0, 2),
    OPT_U8(winLabel, 0, 2),          OPT_U8(movingEffect, 0, 1),       OPT_U8(levelEffect, 0, 1),
    OPT_U8(showIncome, 0, 1),        OPT_U8(showBuildDlg, 0, 1),       OPT_U8(showSwerve, 0, 1),
    OPT_U8(showTurnEnd, 0, 1),       OPT_U8(askSupply, 0, 1),          OPT_U8(showSpoil, 0, 1),
    OPT_U8(showFight, 0, 2),         OPT_U8(showFightCond, 0, 1),      OPT_U8(intercept, 0, 1),
    OPT_U8(playChime, 0, 1),         OPT_U8(playMoneyAlarm, 0, 1),     OPT_U8(cutin, 0, 1),
    OPT_U8(troopMoveAnim, 0, 1),     OPT_U8(autoSave, 0, 1),           OPT_U8(autoSaveCountry, 0, 8),
    OPT_U8(drawInThinking, 0, 1),    OPT_U8(windowOpt1, 0, 1),         OPT_U8(windowOpt7, 0, 1),
    OPT_U8(slgViewToggle, 0, 1),     OPT_U8(slgOwnerColours, 0, 1),    OPT_U8(battleOpt2, 0, 1),
};
#undef OPT_I32
#undef OPT_U8

// The settings reset by one check, told in one warning: a damaged block
// (all 0xFF, say) would otherwise give a line for every setting.
class ResetReport
{
public:
    void Add(const char* name, long long value, long long low, long long high, long long to)
    {
        if (count_ == 0) {
            std::snprintf(first_, sizeof first_, "%s = %lld is outside %lld-%lld; reset to %lld", name, value, low,
                          high, to);
        }
        // Only the first eight resets are named, but every one is counted, so Tell can say how
        // many more there were.
        if (count_ < kNamed)
            names_ += std::string(count_ ? ", " : "") + name + " = " + std::to_string(value);
        ++count_;
    }
    void AddScale(double value, double to)
    {
        if (count_ == 0)
            std::snprintf(first_, sizeof first_, "screenScale = %g is outside 0.8-1.0; reset to %g", value, to);
        if (count_ < kNamed) {
            char text[48];
            std::snprintf(text, sizeof text, "%sscreenScale = %g", count_ ? ", " : "", value);
            names_ += text;
        }
        ++count_;
    }
    // One reset is told in full with its range, several as a list of names. A block of all 0xFF
    // bytes resets 73 settings, which gives eight names and "and 65 more".
    void Tell() const
    {
        if (count_ == 1)
            OV_LOG_WARN("options", "SYSTEM.SAV: %s", first_);
        else if (count_ > 1)
            OV_LOG_WARN("options", "SYSTEM.SAV: %d settings outside their ranges reset to their defaults: %s%s",
                        count_, names_.c_str(),
                        count_ > kNamed ? (" and " + std::to_string(count_ - kNamed) + " more").c_str() : "");
    }
    int Count() const { return count_; }

private:
    static constexpr int kNamed = 8;
    int count_ = 0;
    char first_[160] = {};
    std::string names_;
};

} // namespace

int ResetOptionsOutOfRange(GameOptions& options)
{
    const GameOptions defaults;
    ResetReport report;
    for (const OptionRange& r : kOptionRanges) {
        // Bytes are widened so that one comparison serves both types. In a block of all 0xFF,
        // autoSpeed reads as -1 and returns to 16, and troopNum reads as 255 and returns to 0,
        // while winPosX stays at -1, which is within its range.
        int32_t value = r.i32 ? options.*r.i32 : options.*r.u8;
        if (value >= r.low && value <= r.high)
            continue;
        int32_t to = r.i32 ? defaults.*r.i32 : defaults.*r.u8;
        report.Add(r.name, value, r.low, r.high, to);
        if (r.i32)
            options.*r.i32 = to;
        else
            options.*r.u8 = static_cast<uint8_t>(to);
    }
    // Each switch counts as a reset of its own, so the name can appear several times in the
    // warning.
    for (size_t i = 0; i < options.voiceSwitches.size(); ++i)
        if (options.voiceSwitches[i] < 0 || options.voiceSwitches[i] > 1) {
            report.Add("voiceSwitches", options.voiceSwitches[i], 0, 1, defaults.voiceSwitches[i]);
            options.voiceSwitches[i] = defaults.voiceSwitches[i];
        }
    // The bytes are unsigned, so only values above 1 can be out of range. Both arrays report under
    // one name.
    for (int k = 0; k < 3; ++k)
        for (auto* bytes : {&options.slgOverlayA, &options.slgOverlayB})
            if ((*bytes)[size_t(k)] > 1) {
                report.Add("slgOverlay", (*bytes)[size_t(k)], 0, 1, 0);
                (*bytes)[size_t(k)] = 0;
            }
    // Comparisons with NaN are false, so the negated test catches it; asking for below 0.8 or
    // above 1.0 would let it through.
    if (!(options.screenScale >= 0.8f && options.screenScale <= 1.0f)) { // NaN too
        report.AddScale(static_cast<double>(options.screenScale), static_cast<double>(defaults.screenScale));
        options.screenScale = defaults.screenScale;
    }
    report.Tell();
    return report.Count();
}

}  // namespace ov::app
