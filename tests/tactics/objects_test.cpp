// Map objects, effects, shadows and plates: frame animation, packet
// rebuilds, effect timing, shadow shades and the effect table's checks.
#include "app/gimage.h"
#include "tactics/effects.h"
#include "tactics/map_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ov::app;
using namespace ov::tactics;


namespace {

// Each sample is taken after a tick, so the first entry is the frame after one Animate call and
// not the starting frame.
std::vector<int> Frames(GMapObject& o, int ticks)
{
    std::vector<int> out;
    for (int i = 0; i < ticks; ++i) {
        o.Animate(0);
        out.push_back(o.GetFrame());
    }
    return out;
}

// A table file with record `kind` holding the frame count and sound.
std::vector<uint8_t> EffectFile(int kind, int frames, int sound, int cell = 64)
{
    // Records are 36 bytes each and all other fields stay zero. For kind 1 the frame count lands
    // at byte 36 + 12 = 48. put has no bounds check, so kind must name a record inside the table.
    std::vector<uint8_t> bytes(EFFECT_FILE_SIZE, 0);
    auto put = [&](int record, int offset, int32_t v) {
        std::memcpy(&bytes[size_t(record * 36 + offset)], &v, 4);
    };
    put(kind, 4, cell);
    put(kind, 8, cell);
    put(kind, 12, frames);
    put(kind, 24, 1);
    put(kind, 32, sound);
    return bytes;
}

// At namespace scope so that the sound hook's lambda can reach it without a capture; a test clears
// it before use.
std::vector<int> g_sounds;

} // namespace

TEST(MapObject, PingPongTurnsAtHalfTheCycle)
{
    GMapObject a;
    a.SetFrameCount(5);
    a.SetFramePeriod(2);
    a.SetPingPong(true);
    // Ticks 2 to 7 climb to frame 3, ticks 8 to 13 come back down, and tick 14 wraps to 0. Frame 4
    // is not reached: the turn comes at half of the 14 ticks, not at the last frame.
    EXPECT_EQ(Frames(a, 14), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 0, 0, 0}));
    EXPECT_EQ(a.GetTicks(), 0); // the cycle starts again

    GMapObject b;
    b.SetFrameCount(10);
    b.SetFramePeriod(2);
    b.SetPingPong(true);
    const std::vector<int> f = Frames(b, 30);
    EXPECT_EQ(*std::max_element(f.begin(), f.end()), 7);
    EXPECT_EQ(f.back(), 0);
    EXPECT_EQ(b.GetTicks(), 0);
}

TEST(MapObject, LoopingWithPeriodZeroAndSingleFrame)
{
    GMapObject a;
    a.SetFrameCount(3);
    a.SetFramePeriod(0);
    // With period 0 each call moves on one frame, so the first sample is already 1 and the third
    // wraps to 0.
    EXPECT_EQ(Frames(a, 4), (std::vector<int>{1, 2, 0, 1}));
    GMapObject b;
    b.SetFrameCount(1);
    b.SetFramePeriod(0);
    EXPECT_EQ(Frames(b, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(b.GetTicks(), 0);
}

TEST(MapObject, FirstDrawBuildsAndAColourChangeDoesNot)
{
    GDraw draw(0);
    GImage image;
    image.SetSizeForTest(128, 96);
    image.SetCellLayout(32, 24, 0, 0);
    GMapObject o;
    o.SetPacketImage(&image);
    o.SetHexPos(2, 3, 0);
    EXPECT_NE(o.GetDirtyFlags(), 0);
    o.Draw(&draw, false);
    EXPECT_EQ(o.GetDirtyFlags(), 0);
    // Column 2, row 3 with 32-pixel cells gives x 80, y 6 and depth 128.
    EXPECT_EQ(o.GetPacket().x, 2 * 32 + 16);
    EXPECT_EQ(o.GetPacket().y, 3 * 18 - 48);
    EXPECT_EQ(o.GetPacket().depth, 32 + 3 * 32);
    const int16_t x = o.GetPacket().x;
    // Dimming reaches the packet's colour without raising a dirty flag, while a new offset does
    // raise one because it moves the piece.
    o.Draw(&draw, true);
    EXPECT_EQ(o.GetDirtyFlags(), 0);
    EXPECT_EQ(o.GetPacket().colour, COLOUR_DIM);
    EXPECT_EQ(o.GetPacket().x, x);
    o.SetOffset(5, 0);
    EXPECT_NE(o.GetDirtyFlags(), 0);
}

TEST(Effects, FrameCountThreePlaysAndFreesItsEntry)
{
    std::vector<uint8_t> file = EffectFile(1, 3, 7);
    ASSERT_TRUE(ParseEffectTable(file.data(), file.size()));
    g_sounds.clear();
    GOEffect::SetSoundHook([](int s) { g_sounds.push_back(s); });
    GOEffect e;
    e.inUse = true;
    e.Attach(nullptr, 1);
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        e.Update();
        frames.push_back(e.GetFrame());
        EXPECT_TRUE(e.inUse);
        EXPECT_FALSE(e.IsFinished());
    }
    // Five updates show the three frames and the sound plays once; the sixth runs past frame 2,
    // which finishes the effect and clears inUse.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2}));
    EXPECT_EQ(g_sounds, (std::vector<int>{7}));
    e.Update();
    EXPECT_FALSE(e.inUse);
    EXPECT_TRUE(e.IsFinished());
    // The hook and the table outlive this test, so both are put back for the next one.
    GOEffect::SetSoundHook(nullptr);
    ResetEffectTable();
}

TEST(Effects, KindsOutsideTheTableEndOnTheirFirstUpdate)
{
    // Two kinds past the end and a negative one: each gets no definition.
    for (int kind : {70, 6, -3}) {
        GOEffect e;
        e.inUse = true;
        e.Attach(nullptr, kind);
        EXPECT_EQ(e.GetDefinition(), nullptr);
        e.Update();
        EXPECT_TRUE(e.IsFinished()) << kind;
        EXPECT_FALSE(e.inUse);
    }
}

TEST(Effects, TableOfTheWrongSizeIsRefused)
{
    std::vector<uint8_t> good = EffectFile(2, 4, 0);
    ASSERT_TRUE(ParseEffectTable(good.data(), good.size()));
    // The frame count differs from the loaded 4, so a refused file that still got copied would
    // show as 9.
    std::vector<uint8_t> bad = EffectFile(2, 9, 0);
    bad.push_back(0);
    EXPECT_FALSE(ParseEffectTable(bad.data(), bad.size()));
    // One byte short of six 36-byte records, where the call above was one byte over.
    EXPECT_FALSE(ParseEffectTable(bad.data(), 215));
    EXPECT_EQ(GetEffectRecord(2)->frameCount, 4); // unchanged
    ResetEffectTable();
    EXPECT_EQ(GetEffectRecord(2)->frameCount, 0);
}
