// Layout files: writer and reader round trip, refusal of damaged files, and
// what a layout instance builds from them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/ui/ui_layout_format.h"
#include "engine/ui/ui_link_object.h"
#include "engine/ui/ui_movie_object.h"
#include "engine/ui/ui_pict_object.h"
#include "engine/ui/ui_player.h"
#include "host/base/le_bytes.h"
#include "layout_builder.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

// Builds one layout holding a record of each kind that the round-trip and the load test share.
// ROOT comes first because a parent is looked up among the records listed before its child. Each
// reference returned by Add is finished with before the next Add, so nothing here relies on it
// surviving a later one.
LayoutBuilder EveryKind()
{
    LayoutBuilder b;
    UILayoutRecord& root = b.Add(UI_LAYOUT_GROUP, "ROOT");
    // The third number of each state is its loopStart, so state 1 gets 40, which the round-trip
    // test reads back.
    SetStates(root, {{0, 30, 0}, {31, 90, 40}, {91, 99, 95}, {100, 110, 0}, {111, 120, 0}, {121, 130, 0}});
    root.posX = 960;
    root.angleDeg = 90;
    root.tracks.push_back({UI_CH_ALPHA, {{0, 0.0f}, {30, 1.0f}}});
    UILayoutRecord& pict = b.Add(UI_LAYOUT_PICT, "PICT", "ROOT");
    pict.path = "UI/A.QVA";
    pict.alphaBlend = 1;
    UILayoutRecord& text = b.Add(UI_LAYOUT_TEXT, "TEXT", "ROOT");
    text.path = "hello";
    text.textId = 12;
    text.fontSize = 24;
    text.textRed = 0.5f;
    text.alignH = 2;
    text.alignV = 1;
    UILayoutRecord& movie = b.Add(UI_LAYOUT_MOVIE, "MOVIE", "ROOT");
    movie.path = "UI/M00.QVA";
    movie.frameCount = 3;
    movie.tracks.push_back({UI_CH_MOVIE_FRAME, {{0, 0.0f}, {10, 2.9f}}});
    b.Add(UI_LAYOUT_LINK, "LINK", "ROOT").path = "LINK_8_8_TEXT";
    b.Add(UI_LAYOUT_GROUP2, "LIST_A", "ROOT");
    return b;
}

// Decodes the built bytes, encodes the records again and expects the same bytes. The single fields
// are checked as well, because a value that writer and reader both dropped would still give equal
// bytes.
TEST(UILayoutFormat, RoundTripsEveryKind)
{
    LayoutBuilder b = EveryKind();
    std::vector<uint8_t> bytes = b.Bytes();
    std::vector<UILayoutRecord> back;
    ASSERT_TRUE(DecodeUILayout(bytes.data(), bytes.size(), &back, nullptr));
    ASSERT_EQ(back.size(), b.records.size());
    EXPECT_EQ(EncodeUILayout(back), bytes);
    EXPECT_EQ(back[0].states[1].loopStart, 40);
    EXPECT_EQ(back[0].states[3].loopStart, 0); // not stored for state 3
    EXPECT_EQ(back[2].fontSize, 24.0f);
    EXPECT_EQ(back[3].frameCount, 3);
    // The parent comes back as the hash of its name, the same key that FindObject takes.
    EXPECT_EQ(back[1].parentId, CalcNameHash("ROOT"));
    EXPECT_EQ(back[3].tracks[0].keys[1].value, 2.9f);
}

// Damaged files are refused as a whole, never read past their end.
TEST(UILayoutFormat, RefusesDamagedFiles)
{
    LayoutBuilder one;
    one.Add(UI_LAYOUT_PICT, "P").path = "X.QVA";
    one.records[0].tracks.push_back({UI_CH_X, {{0, 1.0f}}});
    const std::vector<uint8_t> good = one.Bytes();
    std::vector<UILayoutRecord> decoded;
    ASSERT_TRUE(DecodeUILayout(good.data(), good.size(), &decoded, nullptr));
    // at() checks the last byte to be written, then the pointer steps back to the first. For
    // offset 8, put16 checks byte 9 and writes bytes 8 and 9; an offset too near the end throws
    // instead of writing outside the vector.
    auto put16 = [](std::vector<uint8_t>& v, size_t at, uint16_t x) { ov::StoreU16(&v.at(at + 1) - 1, x); };
    auto put32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) { ov::StoreU32(&v.at(at + 3) - 3, x); };
    // The first record follows 8 header bytes, whose last two hold the record count. A picture
    // record has 88 fixed bytes, so its tracks start at 8 + 88 = 96, with the track count first
    // and the first track's key count 6 bytes on.
    const size_t rec = 8, trackBlock = rec + 88;
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case damages one thing in a file that decodes when intact, so the refusal can be put
    // down to that change. A length of 84 would do for a plain group but is short of a picture's
    // 88. The counts claim more than is there: 2 records, 2 tracks or 3 keys where the file holds
    // one of each.
    const Case cases[] = {
        {"magic", [](auto& v) { v[0] = 'X'; }},
        {"header only", [](auto& v) { v.resize(6); }},
        {"kind 0", [&](auto& v) { put16(v, rec, 0); }},
        {"kind 7", [&](auto& v) { put16(v, rec, 7); }},
        {"count past data", [&](auto& v) { put16(v, 6, 2); }},
        {"length past data", [&](auto& v) { put16(v, rec + 2, 0xFFFF); }},
        {"length below fixed size", [&](auto& v) { put16(v, rec + 2, 84); }},
        {"name offset outside", [&](auto& v) { put32(v, rec + 4, 0x7FFFFFFF); }},
        {"parent offset outside", [&](auto& v) { put32(v, rec + 8, static_cast<uint32_t>(v.size())); }},
        {"path offset outside", [&](auto& v) { put32(v, rec + 84, 0xFFFFFFFF); }},
        {"string without end", [&](auto& v) { v.back() = 'A'; }},
        {"zero-key track", [&](auto& v) { put16(v, trackBlock + 6, 0); }},
        {"track count past record", [&](auto& v) { put16(v, trackBlock, 2); }},
        {"keys past record", [&](auto& v) { put16(v, trackBlock + 6, 3); }},
    };
    // Every case starts from a fresh copy of the good bytes. The decoder must refuse it with a
    // message, and a player given the same bytes must stay unloaded.
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        std::vector<UILayoutRecord> out;
        std::string err;
        EXPECT_FALSE(DecodeUILayout(bad.data(), bad.size(), &out, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        UIPlayer p;
        EXPECT_FALSE(p.Load(bad.data(), bad.size())) << c.what;
        EXPECT_FALSE(p.IsLoaded());
        p.Update(1.0f, true); // nothing happens on a player that did not load
        p.Draw();
    }
    // These files are damaged only in the value of frameCount, which the decoder itself has to
    // refuse. Passing no error string must work on a failure too.
    for (int32_t frames : {-1, 101}) {
        LayoutBuilder m;
        m.Add(UI_LAYOUT_MOVIE, "M").frameCount = frames;
        std::vector<uint8_t> bytes = m.Bytes();
        std::vector<UILayoutRecord> out;
        EXPECT_FALSE(DecodeUILayout(bytes.data(), bytes.size(), &out, nullptr)) << frames;
    }
}

TEST(UIPlayerLoad, BuildsTreeAndKinds)
{
    // The device is declared before the player, so it records the texture loads and outlives the
    // player.
    RecordingDevice dev;
    LayoutBuilder b = EveryKind();
    b.Add(UI_LAYOUT_GROUP, "LIST_B");
    b.Add(UI_LAYOUT_GROUP, "ROW_ROLL_1", "ROOT");
    b.Add(UI_LAYOUT_GROUP, "ORPHAN", "NOBODY");
    std::vector<uint8_t> bytes = b.Bytes();
    UIPlayer p;
    ASSERT_TRUE(p.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(p.GetAnimState(), 0);
    UIBaseObject* root = p.FindObject(CalcNameHash("ROOT"));
    // The child listed last is the first child.
    EXPECT_STREQ(root->FirstChildObject()->GetName(), "ROW_ROLL_1");
    EXPECT_FLOAT_EQ(root->GetAngle(), 3.1415927f / 2);
    // Sizes are those of the file records: 84 bytes for a plain group, and 4 more for a picture or
    // link, whose path offset sits at byte 84.
    struct Kind
    {
        const char* name;
        int kind;
        int recordSize;
    };
    for (Kind k : {Kind{"ROOT", UI_KIND_PLAIN, 84}, Kind{"PICT", UI_KIND_PICT, 88},
                   Kind{"TEXT", UI_KIND_TEXT, 132}, Kind{"MOVIE", UI_KIND_MOVIE, 92},
                   Kind{"LINK", UI_KIND_LINK, 88}, Kind{"LIST_A", UI_KIND_LIST, 84}}) {
        UIBaseObject* o = p.FindObject(CalcNameHash(k.name));
        EXPECT_EQ(o->GetKind(), k.kind) << k.name;
        EXPECT_EQ(o->GetRecordSize(), k.recordSize) << k.name;
    }
    // A key only a child carries is found; unknown keys give the null object.
    EXPECT_STREQ(p.FindObject(CalcNameHash("MOVIE"))->GetName(), "MOVIE");
    EXPECT_EQ(p.FindObject(CalcNameHash("NONE")), GetNullUIObject());
    // Lists: the second is silent; rolls are frozen; the orphan stays loose.
    EXPECT_FALSE(p.GetListObject(0)->IsSilent());
    EXPECT_TRUE(p.GetListObject(1)->IsSilent());
    // An index past the last list gives nullptr, unlike FindObject with its null object, so
    // callers need a different check for each. LIST_A and LIST_B are the only lists, although one
    // is a GROUP2 record and the other a GROUP.
    EXPECT_EQ(p.GetListObject(2), nullptr);
    EXPECT_EQ(p.FindObject(CalcNameHash("ROW_ROLL_1"))->GetFreeze(), 1);
    EXPECT_EQ(p.FindObject(CalcNameHash("ORPHAN"))->ParentObject(), nullptr);
    // Textures load in record order, and the movie's frameCount of 3 turns M00 into M00, M01 and
    // M02. The exact match also shows that the link's path is not loaded as a texture.
    EXPECT_EQ(dev.loads, (std::vector<std::string>{"UI/A.QVA", "UI/M00.QVA", "UI/M01.QVA", "UI/M02.QVA"}));
}

TEST(UIPlayerLoad, ExplicitIdsAndDuplicateParentsPickTheLatestEarlierObject)
{
    LayoutBuilder b;
    b.Add(UI_LAYOUT_GROUP, "A");
    b.Add(UI_LAYOUT_GROUP, "A").posX = 5; // same key twice
    b.Add(UI_LAYOUT_GROUP, "C", "A");
    b.Add(UI_LAYOUT_GROUP, "KEYED").id = 0x1234;
    std::vector<uint8_t> bytes = b.Bytes();
    UIPlayer p;
    ASSERT_TRUE(p.Load(bytes.data(), bytes.size()));
    // C names its parent A, and two earlier records carry that key. The later one, at x 5, becomes
    // the parent. FindObject still returns the first A, at x 0, while FindObjectLast returns the
    // one at 5.
    EXPECT_FLOAT_EQ(p.FindObject(CalcNameHash("C"))->ParentObject()->GetPos().x, 5.0f);
    EXPECT_FLOAT_EQ(p.FindObjectLast(CalcNameHash("A"))->GetPos().x, 5.0f);
    EXPECT_FLOAT_EQ(p.FindObject(CalcNameHash("A"))->GetPos().x, 0.0f);
    // KEYED is found by the id set in its record, with no need for the hash of its name.
    EXPECT_STREQ(p.FindObject(0x1234)->GetName(), "KEYED");
}

} // namespace
