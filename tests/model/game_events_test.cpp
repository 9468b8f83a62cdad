// Game events: the queue and its switch, the event subject, the composed
// kinds with their cargo trees and side effects on characters, and the
// battle-view texts of characters.
#include "map_fixtures.h"
#include "model/corps_deploy.h"
#include "model/document_parts.h"
#include "model/game_events.h"

#include <gtest/gtest.h>

using namespace ov::model;
using namespace ov::model::test;

namespace {

// A document with two sides of troops and a listener that keeps every batch.
struct EventDoc
{
    EventDoc() : doc(DemoDocument())
    {
        // Both sides are in play before the troops are filled in, and the four troops of side s
        // stand on row s in columns 0 to 3. Their members add up to 10 + 10 + 5 = 25, the figure
        // the strength test works from.
        for (int s = 0; s < 2; ++s) {
            doc->sides().getSide(s).inPlay = 1;
            doc->sides().setTroopArray(s, 4);
            for (int i = 0; i < 4; ++i) {
                TroopRecord& t = doc->sides().getTroop(s, i);
                t.presence = 1;
                t.weaponNo = 3801;
                t.members = {10, 10, 5};
                // Side 0 gets character numbers 1 to 4 and side 1 gets 11 to 14. Events carry the
                // index, one less than the number, so troop (1, 2) has number 13 and shows up as
                // 12 in the expected events.
                t.characterNo1 = uint16_t(10 * s + i + 1);
                t.col = uint8_t(i);
                t.row = uint8_t(s);
            }
        }
        // The batch is copied element by element, so the tests can look at it after the queue has
        // been emptied. The lambda holds `this`, so an EventDoc must stay where it was built.
        doc->events().eventState().hooks.deliver = [this](const MessageArgs* batch, int n) {
            batches.emplace_back(batch, batch + n);
        };
        SetCorpsAppCommandSender([this](int command, uintptr_t value, uintptr_t second) {
            // The value travels in the first word, as the screen reads it.
            EXPECT_EQ(second, 0u);
            commands.emplace_back(command, intptr_t(value));
        });
    }
    // The command sender is set through a free function and not on the document, so it would
    // outlive this object and keep a dangling `this`.
    ~EventDoc() { SetCorpsAppCommandSender(nullptr); }
    // Troop (s, carrier) carries troop (s, passenger).
    void Load(int s, int carrier, int passenger)
    {
        // Both ends of the link are set: the carrier's flag with cargo entry 0, and the
        // passenger's own flag. A second call for the same carrier would overwrite entry 0.
        TroopRecord& c = doc->sides().getTroop(s, carrier);
        c.flags |= TROOP_CARRIES;
        c.SetCargoEntry(0, passenger);
        doc->sides().getTroop(s, passenger).flags |= TROOP_CARRIED;
    }
    std::unique_ptr<KVORDocument> doc;
    std::vector<std::vector<MessageArgs>> batches;
    std::vector<std::pair<int, intptr_t>> commands;
};

} // namespace

TEST(GameEvents, QueueSwitchAndFlush)
{
    EventDoc e;
    KVORDocument& d = *e.doc;
    d.events().flushEvents(); // empty queue: nothing delivered
    EXPECT_TRUE(e.batches.empty());

    d.events().eventState().enabled = 0;
    EXPECT_EQ(d.events().queueEvent({EVENT_VALUES, 1, 2, 3, 4}), 0);
    d.events().applyListIfEnabled({EVENT_VALUES, 1, 2, 3, 4});
    EXPECT_EQ(d.events().eventState().queued, 0);
    EXPECT_TRUE(e.batches.empty());

    d.events().resetEvents(); // switches delivery on again
    // An accepted event answers with the queue's new length, 1 and then 2, while a switched-off
    // queue answers 0 as above.
    EXPECT_EQ(d.events().queueEvent({EVENT_VALUES, 1, 2, 3, 4}), 1);
    EXPECT_EQ(d.events().queueEvent({EVENT_PAIR, 5, 6, 7, 8}), 2);
    // Both queued events arrive as one batch and the count returns to 0, so the second flush below
    // delivers nothing.
    d.events().flushEvents();
    ASSERT_EQ(e.batches.size(), 1u);
    EXPECT_EQ(e.batches[0].size(), 2u);
    EXPECT_EQ(d.events().eventState().queued, 0);
    d.events().flushEvents();
    EXPECT_EQ(e.batches.size(), 1u);

    // These reports deliver at once, each in a batch of its own. The final `true` turns the pair
    // into EVENT_PAIR_ALTERNATIVE with the same four values.
    d.events().reportPair(1, 2, 3, 4, true);
    d.events().reportValues(9, 8, 7, 6);
    ASSERT_EQ(e.batches.size(), 3u);
    EXPECT_EQ(e.batches[1][0], (MessageArgs{EVENT_PAIR_ALTERNATIVE, 1, 2, 3, 4}));
    EXPECT_EQ(e.batches[2][0], (MessageArgs{EVENT_VALUES, 9, 8, 7, 6}));
}

TEST(GameEvents, Subject)
{
    EventDoc e;
    KVORDocument& d = *e.doc;
    EXPECT_EQ(d.events().getEventSubject(), (EventSubject{-1, -1}));
    // Side 8 is kept as it was given, but the troop 5 asked for is replaced by -1.
    d.events().setEventSubject(8, 5, true);
    EXPECT_EQ(d.events().getEventSubject(), (EventSubject{8, -1}));
    d.events().setEventSubject(1, 2, true);
    EXPECT_EQ(d.events().getEventSubject(), (EventSubject{1, 2}));
    d.events().setEventSubject(1, 2, false); // the troop's character index
    EXPECT_EQ(d.events().getEventSubject(), (EventSubject{1, 12}));
    d.events().clearEventSubject();
    EXPECT_EQ(d.events().getEventSubject(), (EventSubject{-1, -1}));
}

TEST(GameEvents, MovesHitsAndStrengthCoverTheCargoTree)
{
    EventDoc e;
    KVORDocument& d = *e.doc;
    d.events().reportTroopMoved(0, 2);
    ASSERT_EQ(e.batches.size(), 1u);
    EXPECT_EQ(e.batches[0][0], (MessageArgs{EVENT_TROOP_MOVED, 2, 0, 2, 0}));

    // Troop (1, 0) carries (1, 1): the hit reaches both, in one batch.
    e.Load(1, 0, 1);
    e.batches.clear();
    d.events().reportTroopHit(0, 3, 1, 0);
    ASSERT_EQ(e.batches.size(), 1u);
    ASSERT_EQ(e.batches[0].size(), 2u);
    // One event for the carrier and one for its passenger, in that order: numbers 11 and 12 become
    // the indexes 10 and 11, followed by the target's side.
    EXPECT_EQ(e.batches[0][0], (MessageArgs{EVENT_TROOP_HIT, 3, 0, 10, 1}));
    EXPECT_EQ(e.batches[0][1], (MessageArgs{EVENT_TROOP_HIT, 3, 0, 11, 1}));

    // A carried attacker leaves its batch queued for the carrier's report.
    e.batches.clear();
    e.Load(0, 0, 1);
    d.events().reportTroopHitByCode(0, 1, 1, 2);
    EXPECT_TRUE(e.batches.empty());
    EXPECT_EQ(d.events().eventState().queued, 1);
    // The flush plays the part of the carrier's report here and sends out the event left waiting.
    d.events().flushEvents();
    EXPECT_EQ(e.batches[0][0], (MessageArgs{EVENT_TROOP_HIT_BY_CODE, 1, 0, 12, 1}));

    // Targets of a second-array side code and troops without a character give nothing.
    e.batches.clear();
    // Character number 0 means that the troop has no character, so there is no index to put into
    // an event.
    d.sides().getTroop(1, 3).characterNo1 = 0;
    d.events().reportTroopHit(0, 3, 101, 0);
    d.events().reportTroopHit(0, 3, 1, 3);
    EXPECT_TRUE(e.batches.empty());

    // Strength: the members 10 + 10 + 5 in percent of the weapon's full strength.
    const WeaponInfo_t& w = d.tables().getWeaponInfo(3801);
    // Full strength is read from the weapon table, so the expected percentage follows the demo
    // data. The assertion below keeps the division from running on zero.
    int full = w.members * w.strengthPerMember;
    ASSERT_GT(full, 0);
    d.events().reportStrength(1, 0);
    ASSERT_EQ(e.batches.size(), 1u);
    // Troop (1, 0) still carries (1, 1) from above, so there are two events for each of the two
    // troops, carrier first. The percentage is cut to a whole number by the integer division.
    ASSERT_EQ(e.batches[0].size(), 4u);
    EXPECT_EQ(e.batches[0][0], (MessageArgs{EVENT_STRENGTH, 10, 1, 25 * 100 / full, 0}));
    EXPECT_EQ(e.batches[0][1].kind, EVENT_STRENGTH_2);
    EXPECT_EQ(e.batches[0][2].b, 1);
    EXPECT_EQ(e.batches[0][2].a, 11);
    e.batches.clear();
    d.events().reportStrength(100, 0);
    EXPECT_TRUE(e.batches.empty());
}

TEST(GameEvents, LostCharacterIsMarkedOnce)
{
    EventDoc e;
    KVORDocument& d = *e.doc;
    // Corps characters are found by character index: troop (0, 1) has number 2 and so index 1, and
    // troop (0, 2) has index 2.
    CharacterRecord& officer = d.corps().getCorpsInfo().characters[1];
    officer.joined = 1;
    officer.number = 501;
    // The flag is set beforehand so that the exact comparison below shows the dead mark replacing
    // it instead of being added to it.
    officer.flags = CHARACTER_ABOARD;
    CharacterRecord& named = d.corps().getCorpsInfo().characters[2];
    named.joined = 1;
    named.number = 7;

    d.events().reportTroopLost(0, 0); // character 0 is no corps member: only the event
    d.events().reportTroopLost(0, 1);
    d.events().reportTroopLost(0, 2);
    d.events().reportTroopLost(0, 1); // already marked
    EXPECT_EQ(officer.flags, CHARACTER_DEAD);
    EXPECT_EQ(named.flags, CHARACTER_KEPT_OUT);
    // The repeated report still delivers its event. What happens once is the marking, together
    // with the sound and voice commands.
    EXPECT_EQ(e.batches.size(), 4u);
    EXPECT_EQ(e.batches[1][0], (MessageArgs{EVENT_CHARACTER_LOST, 1, 0, 0, 0}));
    using C = std::pair<int, intptr_t>;
    // The low word of a voice value is the character index, 1 and then 2. Neither character 0 nor
    // the repeated report adds a command.
    EXPECT_EQ(e.commands, (std::vector<C>{C{ov::MSG_SOUND_EFFECT, 312}, C{ov::MSG_CHARACTER_VOICE, 0x60001},
                                          C{ov::MSG_CHARACTER_VOICE, 0x60002}}));
    // Two characters were marked and the value is still 1: it is a flag, not a count.
    EXPECT_EQ(d.events().eventState().characterLost, 1);

    // In corps slot 1 characters are not marked.
    d.corps().setCorpsSlot(1);
    // The corps info is asked for again after the slot change, in place of the references taken
    // before it.
    d.corps().getCorpsInfo().characters[3].joined = 1;
    d.events().reportTroopLost(0, 3);
    EXPECT_EQ(d.corps().getCorpsInfo().characters[3].flags, 0);
}

TEST(GameEvents, BaseTakenAndSideReports)
{
    EventDoc e;
    KVORDocument& d = *e.doc;
    for (int n = 0; n < 2; ++n) {
        BaseRecord& b = d.bases().getBase(n);
        b = BaseRecord();
        b.land = 33;
        b.col = 4 + n;
        b.row = 2;
        // Owner codes are the side plus one, so 2 is side 1. Both bases start on the same land
        // number, 33, set up for the side that loses them.
        b.setupOwner1 = 2;
    }
    d.bases().setBaseCount(2);
    // The owner has to change before the report, because the report looks at who holds the bases
    // now to decide which further events follow.
    d.bases().getBase(0).owner1 = 1;
    d.events().reportBaseTaken(3, 0, 0);
    ASSERT_EQ(e.batches.size(), 2u); // base 1 is not the side's yet
    EXPECT_EQ(e.batches[0][0], (MessageArgs{EVENT_BASE_TAKEN, 3, 0, 4, 2}));
    EXPECT_EQ(e.batches[1][0], (MessageArgs{EVENT_BASE_LAND_TAKEN, 3, 0, 33, 1}));
    // The report also leaves an entry in the map block table that names the character who took the
    // base.
    EXPECT_EQ((*d.mapBlockTable().baseEntries)[0].character, 3);

    d.bases().getBase(1).owner1 = 1;
    d.events().reportBaseTaken(2, 0, 1);
    // Side 0 now holds both bases, so this report gives three batches where the first gave two: 2
    // + 3 = 5, with EVENT_ALL_LAND_TAKEN last.
    ASSERT_EQ(e.batches.size(), 5u);
    EXPECT_EQ(e.batches[4][0], (MessageArgs{EVENT_ALL_LAND_TAKEN, 2, 0, 33, 1}));
    d.events().reportBaseTaken(2, 0, 7); // no such base
    EXPECT_EQ(e.batches.size(), 5u);

    d.sides().getSide(1).state = 2;
    d.events().reportSide(1);
    EXPECT_EQ(e.batches.back()[0], (MessageArgs{EVENT_SIDE, 1, 2, 0, 0}));

    d.events().reportInterrupt(true); // not interrupted: nothing
    EXPECT_EQ(e.batches.size(), 6u);
    // This phase byte is what the report reads as interrupted; while it was 0 the call above gave
    // nothing.
    d.turn().phase().bytes[9] = 1;
    d.events().reportInterrupt(false);
    EXPECT_EQ(e.batches.back()[0], (MessageArgs{EVENT_INTERRUPT, 2, 0, 0, 0}));

    // A reset clears the base entries as well as the queue, but the list itself stays in place and
    // can still be read.
    d.events().resetEvents();
    EXPECT_TRUE(d.mapBlockTable().baseEntries->empty());
}

TEST(GameEvents, TriggerAndStageText)
{
    EventDoc e;
    KVORDocument& d = *e.doc;
    std::vector<int> triggers;
    // Kind and first value are packed into one number. Trigger 8 sends its argument plus one, so 4
    // gives 805; with the override at 9 the argument is ignored and 9 + 1 gives 810.
    d.events().eventState().hooks.notifyTrigger = [&](int kind, int a, int, int, int) {
        triggers.push_back(kind * 100 + a);
    };
    d.events().reportTrigger8(4);
    d.events().eventState().triggerOverride = 9;
    d.events().reportTrigger8(4);
    EXPECT_EQ(triggers, (std::vector<int>{805, 810}));

    // No panel: nothing shown, no voice.
    std::vector<std::string> shown;
    std::vector<int> voices;
    // This hook is set before the first panel call, so the empty list there shows that no voice is
    // played when no text can be shown.
    d.events().eventState().hooks.playOfficerVoice = [&](int stage, int line) {
        voices.push_back(stage * 100 + line);
    };
    d.events().notifyTacticsPanel64(0);
    EXPECT_TRUE(voices.empty());
    d.events().eventState().hooks.showStageText = [&](const char* text) {
        shown.emplace_back(text);
        return true;
    };
    // The stage's operator is the officer whose key is the stage number; its
    // messages are the officer record's.
    ASSERT_GT(d.tables().getOfficerCount(), 0);
    const OfficerRecord& officer = d.tables().getOfficer(0);
    // Stage entry 0 is given the officer's own number, which is also what the voice hook receives
    // as its stage.
    d.corps().getCorpsInfo().stageNumbers[0] = uint16_t(officer.Number());
    d.events().notifyTacticsPanel64(20);
    ASSERT_EQ(shown.size(), 1u);
    char want[125];
    ASSERT_TRUE(OperatorMessage(officer, 20, want));
    EXPECT_EQ(shown[0], want);
    EXPECT_EQ(voices, (std::vector<int>{officer.Number() * 100 + 20}));
    // Messages are numbered from 0, so 53 is the last one. The count checked at the end covers
    // this call and the one without an operator.
    d.events().notifyTacticsPanel64(54); // beyond the 54 messages
    d.corps().getCorpsInfo().stageNumbers[0] = 9999; // a stage without an operator
    d.events().notifyTacticsPanel64(20);
    EXPECT_EQ(shown.size(), 1u);
}

TEST(GameEvents, BattleViewTexts)
{
    EventDoc e;
    KVORDocument& d = *e.doc;
    struct Case
    {
        const char *line1, *line2;
        int kind, count;
    };
    // An empty first line gives 0 even when the second is set, two equal lines count once, and
    // kind 2 has no lines at all.
    for (Case c : {Case{"", "", 0, 0}, Case{"", "b", 0, 0}, Case{"a", "", 0, 1}, Case{"a", "a", 1, 1},
                   Case{"a", "b", 1, 2}, Case{"a", "b", 2, 0}}) {
        int first = c.kind == 1 ? 7 : 1;
        d.events().setCharacterLine(5, first, c.line1);
        d.events().setCharacterLine(5, first + 1, c.line2);
        EXPECT_EQ(d.events().countCutInLines(5, c.kind), c.count)
            << c.line1 << "/" << c.line2 << " kind " << c.kind;
    }
    d.events().setCharacterLine(5, 1, "first");
    d.events().setCharacterLine(5, 8, "eighth");
    EXPECT_STREQ(d.events().getCutInLine(5, 0, 0), "first");
    EXPECT_STREQ(d.events().getCutInLine(5, 1, 1), "eighth");
    EXPECT_EQ(d.events().getCutInLine(5, 2, 0), nullptr);
    // An empty string means a known kind without a text, while an unknown kind gives a null
    // pointer, so a caller has to check for both.
    EXPECT_STREQ(d.events().getCutInLine(6, 0, 0), ""); // a character with no texts
    d.events().setCharacterMediaName(5, 2, "movie");
    EXPECT_STREQ(d.events().getCharacterMediaName(5, 2), "movie");
    EXPECT_EQ(d.events().getCharacterMediaName(5, 3), nullptr);
    EXPECT_EQ(d.events().countCutInLines(900, 0), 0);

    EXPECT_EQ(d.turn().getProductTableName(), "");
    d.turn().setStory(true);
    // The name depends on two settings: it is empty until the story switch is on, and the fourth
    // flag byte then picks another one.
    EXPECT_EQ(d.turn().getProductTableName(), "DummyProductType");
    d.turn().setFourthFlagByte(1);
    EXPECT_EQ(d.turn().getProductTableName(), "\x93\xFA\x96\x68");
    // The scenario flag is read straight from this byte of the scenario block.
    d.scenario().scenarioBlock[16060] = 3;
    EXPECT_EQ(d.events().getScenarioFlag(), 3);
    EXPECT_EQ(KVORDocument::passValue(1, 2, 3), 3);
}
