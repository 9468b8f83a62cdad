// The rules' notices to the screens: every note and the words the screen
// reads, read back from them, and what a screen link carries.
#include "model/game_messages.h"
#include "rules/framework/screen_link.h"
#include "rules/framework/screen_notes.h"
#include "rules/mapwin/map_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::rules {
namespace {

// Turns notes into the message number and two words that a screen receives, and reads them back,
// expecting the same note. Most notes pack their values into the words, but the two troop notes
// pass the address of a small record, which a screen link cannot carry. The last test scans the
// message numbers to make sure that notes and map answers never claim the same one.
struct NoteCase
{
    ScreenNote note;
    uint32_t message;
    uintptr_t a;
    intptr_t b;
};

TEST(ScreenNotes, EachNoteHasItsWordsAndIsReadBackFromThem)
{
    // A hex is packed with its column in the low 16 bits and its row in the high ones: (3, 4)
    // becomes 4 * 65536 + 3 = 262147. A coordinate of -1 becomes 0xFFFF in its own half and must
    // not spill into the other, so (1, -1) gives 0xFFFF0001.
    const std::vector<NoteCase> cases = {
        {RouteWalkedNote{{3, 4}, {5, 6}}, MSG_ROUTE_WALKED, (4u << 16) | 3u, (6 << 16) | 5},
        {DamageNote{{12, 7}}, MSG_DAMAGE, (7u << 16) | 12u, -1},
        {DamageNote{{-1, -1}}, MSG_DAMAGE, 0xFFFFFFFFu, -1},
        {StrayImpactNote{{2, 9}, 0}, MSG_STRAY_IMPACT, (9u << 16) | 2u, 0},
        {StrayImpactNote{{2, 9}, 3}, MSG_STRAY_IMPACT, (9u << 16) | 2u, 3},
        // The troop in the high half, its side code in the low one.
        {DestroyedNote{{1, 2}, 104, 17}, MSG_DESTROYED, (2u << 16) | 1u, (17 << 16) | 104},
        {DestroyedNote{{1, 2}, -1, 0}, MSG_DESTROYED, (2u << 16) | 1u, 0xFFFF},
        {BridgeMarkNote{{40, 30}}, MSG_BRIDGE_MARK, (30u << 16) | 40u, 0},
        {BuiltNote{{8, 0}}, MSG_BUILT, 8u, 0},
        {AttackNote{{1, 2}, {3, 4}}, MSG_ATTACK, (2u << 16) | 1u, (4 << 16) | 3},
        {AttackNote{{1, -1}, {-1, 4}}, MSG_ATTACK, 0xFFFF0001u, (4 << 16) | 0xFFFF},
        {SplashNote{{5, 5}}, MSG_SPLASH, (5u << 16) | 5u, 0},
        {ActionOverNote{}, MSG_ACTION_OVER, 0, 0},
        {DeploymentOverNote{}, MSG_BATTLE_DIALOG, 0, 0},
    };
    for (const NoteCase& c : cases) {
        const ScreenNoteMessage m = ScreenNoteToMessage(c.note);
        // Several cases share a message number, so the label adds the case's index, found from its
        // address in the vector. That works because c is a reference, not a copy.
        const std::string label = std::to_string(c.message) + " case " + std::to_string(&c - cases.data());
        EXPECT_EQ(m.message, c.message) << label;
        EXPECT_FALSE(m.byRecord) << label;
        EXPECT_EQ(m.First(), c.a) << label;
        EXPECT_EQ(m.b, c.b) << label;
        EXPECT_EQ(ScreenNoteFromMessage(m.message, m.First(), m.b), c.note) << label;
    }
}

TEST(ScreenNotes, ATroopNoteTravelsAsARecordOfSideIndexSide)
{
    for (const ScreenNote& note : {ScreenNote(TroopAddedNote{3, 21}), ScreenNote(TroopDeployedNote{3, 21})}) {
        const ScreenNoteMessage m = ScreenNoteToMessage(note);
        ASSERT_TRUE(m.byRecord);
        // The first word is the address of the array inside m, so it is valid only as long as m
        // lives. A receiver has to read the record before the message goes away.
        const auto* record = reinterpret_cast<const int16_t*>(m.First());
        EXPECT_EQ(record, m.record.data());
        EXPECT_EQ(record[0], 3);
        EXPECT_EQ(record[1], 21);
        EXPECT_EQ(record[2], 3);
        EXPECT_EQ(m.b, 0);
        EXPECT_EQ(ScreenNoteFromMessage(m.message, m.First(), m.b), note);
    }
    // The piece update reads the side from the record's third value.
    const int16_t other[3] = {0, 5, 2};
    // The first and third values differ on purpose: from {0, 5, 2} the note must take side 2 and
    // troop 5, not side 0.
    EXPECT_EQ(ScreenNoteFromMessage(MSG_TROOP_DEPLOYED, reinterpret_cast<uintptr_t>(other), 0),
              ScreenNote(TroopDeployedNote{2, 5}));
    // No record (the corps' troop change shares the number): no troop.
    EXPECT_EQ(ScreenNoteFromMessage(MSG_TROOP_ADDED, 0, 0), ScreenNote(TroopAddedNote{-1, -1}));
    // A zero address must not be read as a record; it gives -1 for both side and index.
    EXPECT_EQ(ScreenNoteFromMessage(MSG_TROOP_DEPLOYED, 0, 0), ScreenNote(TroopDeployedNote{-1, -1}));
}

TEST(ScreenNotes, ALinkCarriesTheWordsAndNeverATroopRecord)
{
    RecordingScreenLink link;
    Notify(link, DestroyedNote{{6, 7}, 2, 9});
    Notify(link, DamageNote{{-1, 4}});
    Notify(link, TroopAddedNote{0, 1}); // an address cut to 32 bits: dropped
    // Three notes were sent and two arrive, as the troop note is dropped without an entry.
    ASSERT_EQ(link.log.size(), 2u);
    EXPECT_EQ(link.text(), "notify " + std::to_string(MSG_DESTROYED) + " " + std::to_string((7 << 16) | 6) +
                               " " + std::to_string((9 << 16) | 2) + "\nnotify " +
                               std::to_string(MSG_DAMAGE) + " " + std::to_string((4 << 16) | 0xFFFF) +
                               " -1\n");
    // What the link carried reads back as the notes.
    EXPECT_EQ(ScreenNoteFromMessage(uint32_t(link.log[1].number), uintptr_t(uint32_t(link.log[1].a)),
                                    link.log[1].b),
              ScreenNote(DamageNote{{-1, 4}}));
}

TEST(ScreenNotes, NoMessageIsBothANoteAndAMapAnswer)
{
    int notes = 0;
    for (uint32_t message = 1100; message < 1300; ++message) {
        const bool note = ScreenNoteFromMessage(message, 0, 0).has_value();
        notes += note;
        EXPECT_FALSE(note && ScreenAnswerFromMessage(message, 0, 0).has_value()) << message;
    }
    // The count must equal the number of note types in the variant. A new type whose number lies
    // outside 1100 to 1299, or that cannot be read back, makes this fail.
    EXPECT_EQ(notes, int(std::variant_size_v<ScreenNote>));
    for (uint32_t message : {0u, uint32_t(MSG_SHOW_HEX), uint32_t(MSG_SOUND_EFFECT), uint32_t(REQ_WARNING)})
        EXPECT_FALSE(ScreenNoteFromMessage(message, 1, 2).has_value()) << message;
}

} // namespace
} // namespace ov::rules
