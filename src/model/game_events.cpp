// Game events composed by the document, the event subject, the per-base
// entries, and the battle-view texts of characters.
#include "model/game_events.h"

#include "model/base_table.h"
#include "model/corps_deploy.h"
#include "model/corps_state.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/scenario_state.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include <cstring>

namespace ov::model {

namespace {

// Scenario-info records: texts of 124 bytes follow the key, the title and the two words.
constexpr size_t kScenarioFlagOffset = 16060;
// Officer numbers from this value up are marked dead when their troop is lost, lower ones only
// kept out: 500 gets CHARACTER_DEAD, 499 gets CHARACTER_KEPT_OUT.
constexpr int kSpecialOfficerKey = 500;
// Either mark means the loss is already booked, so reportTroopLost tests both before it changes a
// character again.
constexpr uint8_t kLostMarks = CHARACTER_DEAD | CHARACTER_KEPT_OUT;

// "日防" in Shift-JIS: the product table of the defence campaign.
constexpr char kDefenceProductTable[] = "\x93\xFA\x96\x68";
constexpr char kStoryProductTable[] = "DummyProductType";

// A negative result means the troop has no character; the callers then leave out the events that
// need one.
int CharacterOf(const TroopRecord& t)
{
    return t.GetCharacterIndex();
}

// Sum of member strengths against a full troop, in percent (0 for a weapon
// that names no members or no strength, which would otherwise divide by 0).
int StrengthPercent(const KVORDocument& doc, const TroopRecord& t)
{
    const WeaponInfo_t* w = t.Weapon(doc);
    // The sum is multiplied before the integer division, which drops the fraction: 3 members of
    // strength 10 make 30, and a sum of 20 gives 2000 / 30 = 66.
    int full = w ? int(w->members) * int(w->strengthPerMember) : 0;
    return full > 0 ? t.SumMembers() * 100 / full : 0;
}

} // namespace

GameEventState& DocumentEvents::eventState()
{
    return *state_;
}

const GameEventState& DocumentEvents::eventState() const
{
    return *state_;
}

void DocumentEvents::applyListIfEnabled(const MessageArgs& event)
{
    // Delivered at once and past the queue, so such an event can reach the listener ahead of hits
    // or strengths that still wait for flushEvents.
    if (state_->enabled)
        deliverEvents(&event, 1);
}

int DocumentEvents::queueEvent(const MessageArgs& event)
{
    // Returns the new queue length, or 0 when events are off and nothing was stored. The queued
    // field mirrors the vector's size and has to change with it.
    GameEventState& st = *state_;
    if (!st.enabled)
        return 0;
    st.queue.push_back(event);
    st.queued = int(st.queue.size());
    return st.queued;
}

void DocumentEvents::flushEvents()
{
    GameEventState& st = *state_;
    if (!st.enabled || st.queue.empty())
        return;
    // The listener may compose further events: hand it a batch of its own.
    std::vector<MessageArgs> batch;
    batch.swap(st.queue);
    // The swap took the old storage along with the events, so the now empty queue gets its room
    // back before the listener can add to it.
    st.queue.reserve(kEventQueueReserve);
    // Cleared before delivery: an event queued by the listener sets the count again, and clearing
    // afterwards would wipe that. Such an event stays for the next flush.
    st.queued = 0;
    deliverEvents(batch.data(), int(batch.size()));
}

void DocumentEvents::deliverEvents(const MessageArgs* batch, int count)
{
    const auto& deliver = state_->hooks.deliver;
    // With no listener the batch is simply dropped; flushEvents has already emptied the queue by
    // then.
    if (deliver && batch && count > 0)
        deliver(batch, count);
}

void DocumentEvents::resetEvents()
{
    // Switches events on and forgets the base entries and the subject. Queued events, character
    // texts and the characterLost mark are left as they are.
    GameEventState& st = *state_;
    st.enabled = 1;
    st.baseEntries.clear();
    clearEventSubject();
}

void DocumentEvents::setEventSubject(int side, int index, bool byIndex)
{
    // The second value has two meanings: the troop index when byIndex is set, otherwise the index
    // of that troop's character. Side 8 is stored with -1 and looks up no troop.
    EventSubject& s = state_->subject;
    if (side == 8)
        s = {8, -1};
    else if (byIndex)
        s = {side, index};
    else
        s = {side, CharacterOf(doc_.sides().getTroop(side, index))};
}

EventSubject DocumentEvents::getEventSubject() const
{
    return state_->subject;
}

void DocumentEvents::clearEventSubject()
{
    state_->subject = EventSubject();
}

void DocumentEvents::reportTroopMoved(int side, int index)
{
    // The hex is read from the record, so the troop must already stand at its new position when
    // this is called.
    const TroopRecord& t = doc_.sides().getTroop(side, index);
    int c = CharacterOf(t);
    if (c >= 0)
        applyListIfEnabled({EVENT_TROOP_MOVED, c, side, t.col, t.row});
}

namespace {

// Kinds 3 and 4: the hit on the target, then on everything it carries; the
// batch goes out once the acting troop is not itself aboard a carrier.
void ReportHit(KVORDocument& doc, int kind, int side, int index, int actingSide, int targetSide,
               int targetIndex)
{
    const TroopRecord& acting = doc.sides().getTroop(side, index);
    int a = CharacterOf(acting);
    bool carried = acting.IsCarried();
    // Target codes above 99 add no events, but the flush at the end still runs for them.
    if (a >= 0 && targetSide <= 99) {
        const TroopRecord& target = doc.sides().getTroop(targetSide, targetIndex);
        int c = CharacterOf(target);
        if (c >= 0)
            doc.events().queueEvent({kind, a, actingSide, c, targetSide});
        std::vector<TroopRef> cargo;
        doc.collectCargoTree(target, targetSide, cargo);
        // Each carried troop with a character gets its own event, even when the target itself has
        // none.
        for (const TroopRef& r : cargo) {
            int rc = CharacterOf(doc.sides().getTroop(r.side, r.index));
            if (rc >= 0 && r.side <= 99)
                doc.events().queueEvent({kind, a, actingSide, rc, r.side});
        }
    }
    // Runs even if this call queued nothing, which also sends what carried troops left behind
    // earlier. A carried troop's hits wait until a later report flushes them.
    if (!carried)
        doc.events().flushEvents();
}

} // namespace

void DocumentEvents::reportTroopHit(int side, int index, int targetSide, int targetIndex)
{
    // Codes 101 to 107 are reported as sides 1 to 7, so 103 becomes 3. The troop itself is still
    // looked up under the unchanged code.
    int acting = (side >= 101 && side <= 107) ? side - 100 : side;
    ReportHit(doc_, EVENT_TROOP_HIT, side, index, acting, targetSide, targetIndex);
}

void DocumentEvents::reportTroopHitByCode(int side, int index, int targetSide, int targetIndex)
{
    // Unlike reportTroopHit, the acting side goes out as passed: 103 stays 103.
    ReportHit(doc_, EVENT_TROOP_HIT_BY_CODE, side, index, side, targetSide, targetIndex);
}

void DocumentEvents::reportPair(int a, int b, int c, int d, bool alternative)
{
    applyListIfEnabled({alternative ? EVENT_PAIR_ALTERNATIVE : EVENT_PAIR, a, b, c, d});
}

void DocumentEvents::reportTroopLost(int side, int index)
{
    GameEventState& st = *state_;
    int q = CharacterOf(doc_.sides().getTroop(side, index));
    if (q >= 0)
        applyListIfEnabled({EVENT_CHARACTER_LOST, q, side, 0, 0});
    // The event above went out first, so its listener still sees the character without the new
    // marks. The upper bound keeps q inside the characters array.
    if (st.enabled && q >= 0 && q < kCharacterCapacity) {
        CharacterRecord& ch = doc_.corps().getCorpsInfo().characters[size_t(q)];
        // Only a joined character without a lost mark is changed, and not in corps slot 1. A
        // second loss of the same character therefore sends no further messages.
        if (ch.joined > 0 && !(ch.flags & kLostMarks) && doc_.corps().getCorpsSlot() != 1) {
            if (ch.number >= kSpecialOfficerKey) {
                ch.flags |= CHARACTER_DEAD;
                SendCorpsAppCommand(MSG_OFFICER_LOST, kAppCommandOfficerLostValue, 0);
            } else {
                ch.flags |= CHARACTER_KEPT_OUT;
            }
            // Done for both outcomes, so a lost character no longer counts as aboard. The cast is
            // needed because ~ widens the flag to int.
            ch.flags &= uint8_t(~CHARACTER_ABOARD);
            SendCorpsAppCommand(MSG_CHARACTER_LOST, uintptr_t(q) | kAppCommandCharacterLostTag, 0);
        }
    }
    // Set on every call, also when events are off or the troop had no character.
    st.characterLost = 1;
}

void DocumentEvents::reportSide(int side)
{
    if (side >= 0 && side < 8)
        applyListIfEnabled({EVENT_SIDE, side, doc_.sides().getSide(side).state, 0, 0});
}

void DocumentEvents::reportBaseTaken(int troopIndex, int side, int base)
{
    GameEventState& st = *state_;
    if (base < 0 || base >= doc_.bases().getBaseCount())
        return;
    int c = CharacterOf(doc_.sides().getTroop(side, troopIndex));
    // A loaded game brings its bases without their entries: make them here.
    if (st.baseEntries.size() < size_t(doc_.bases().getBaseCount()))
        st.baseEntries.resize(size_t(doc_.bases().getBaseCount()));
    // Recorded even when events are off or the troop has no character; in the latter case the
    // negative index is stored.
    st.baseEntries[size_t(base)] = {c, side, 0};
    if (c < 0)
        return;
    const BaseRecord& b = doc_.bases().getBase(base);
    applyListIfEnabled({EVENT_BASE_TAKEN, c, side, b.col, b.row});
    // Owner fields count from 1, events from 0: a setup owner of 3 is sent as side 2, and 0 as -1.
    MessageArgs land{EVENT_BASE_LAND_TAKEN, c, side, b.land, int(b.setupOwner1) - 1};
    applyListIfEnabled(land);
    // One base of the same land under another owner ends the search. The base just taken is tested
    // too, so its owner1 must already be side + 1 before this call, or the last event is never
    // sent.
    for (int n = 0; n < doc_.bases().getBaseCount(); ++n)
        if (doc_.bases().getBase(n).land == b.land && doc_.bases().getBase(n).owner1 != side + 1)
            return;
    land.kind = EVENT_ALL_LAND_TAKEN;
    applyListIfEnabled(land);
}

void DocumentEvents::reportStrength(int side, int index)
{
    // Returns before the flush as well, so events already queued stay there.
    if (side > 99)
        return;
    const TroopRecord& t = doc_.sides().getTroop(side, index);
    // Queues the same percentage under both strength kinds. It is used for the troop and for its
    // cargo, each measured against its own weapon.
    auto queueBoth = [&](const TroopRecord& troop, int troopSide) {
        int c = CharacterOf(troop);
        if (c < 0 || troopSide > 99)
            return;
        int percent = StrengthPercent(doc_, troop);
        queueEvent({EVENT_STRENGTH, c, troopSide, percent, 0});
        queueEvent({EVENT_STRENGTH_2, c, troopSide, percent, 0});
    };
    queueBoth(t, side);
    std::vector<TroopRef> cargo;
    doc_.collectCargoTree(t, side, cargo);
    for (const TroopRef& r : cargo)
        queueBoth(doc_.sides().getTroop(r.side, r.index), r.side);
    // A carried troop leaves its events in the queue, as in ReportHit, for a later flush to send.
    if (!t.IsCarried())
        flushEvents();
}

void DocumentEvents::reportValues(int a, int b, int c, int d)
{
    applyListIfEnabled({EVENT_VALUES, a, b, c, d});
}

void DocumentEvents::reportInterrupt(bool flag)
{
    // Nothing is sent unless the turn phase is interrupted; the flag goes out as 1 for true and 2
    // for false.
    if (doc_.turn().phase().IsInterrupted())
        applyListIfEnabled({EVENT_INTERRUPT, flag ? 1 : 2, 0, 0, 0});
}

void DocumentEvents::reportTrigger8(int value)
{
    const GameEventState& st = *state_;
    // A positive override stands in for the value the rules passed.
    if (st.triggerOverride > 0)
        value = st.triggerOverride;
    // Goes straight to its own hook without testing enabled. The value is sent one higher: 4
    // arrives as 5, and with an override of 7 the hook gets 8.
    if (st.hooks.notifyTrigger)
        st.hooks.notifyTrigger(8, value + 1, 0, 0, 0);
}

const OfficerRecord* StageOperator(const KVORDocument& doc)
{
    // The operator of a stage is the officer whose key is the corps' stage number.
    const int stage = const_cast<KVORDocument&>(doc).corps().getCorpsInfo().stageNumbers[0];
    const DocumentTables& tables = doc.tables();
    // The first officer with a matching number wins. The result points into the officer table and
    // is not a copy; it is null when no number matches.
    for (int i = 0; i < tables.getOfficerCount(); ++i)
        if (tables.getOfficer(i).Number() == stage)
            return &tables.getOfficer(i);
    return nullptr;
}

bool OperatorMessage(const OfficerRecord& officer, int n, char (&text)[OfficerRecord::kMessageSize + 1])
{
    // Emptied first, so a caller gets a valid empty string even when n is out of range.
    text[0] = 0;
    if (n < 0 || n >= OfficerRecord::kMessageCount)
        return false;
    std::memcpy(text, &officer.bytes[OfficerRecord::kMessageOffset + OfficerRecord::kMessageSize * size_t(n)],
                OfficerRecord::kMessageSize);
    // The stored messages have a fixed size and may fill it without a terminator; the extra byte
    // of the buffer holds the one added here.
    text[OfficerRecord::kMessageSize] = 0;
    return true;
}

void DocumentEvents::notifyTacticsPanel64(int n)
{
    const GameEventState& st = *state_;
    if (!st.hooks.showStageText)
        return;
    const OfficerRecord* officer = StageOperator(doc_);
    char text[OfficerRecord::kMessageSize + 1];
    // The tests run in order: the text is shown only once it was found, and a false answer from
    // showStageText also suppresses the voice.
    if (!officer || !OperatorMessage(*officer, n, text) || !st.hooks.showStageText(text))
        return;
    if (st.hooks.playOfficerVoice)
        st.hooks.playOfficerVoice(officer->Number(), n);
}

namespace {

// The pointer leads into the characterTexts vector, so a setter that enlarges the vector makes it
// invalid.
const CharacterTexts* TextsOf(const GameEventState& st, int character)
{
    if (character < 0 || size_t(character) >= st.characterTexts.size())
        return nullptr;
    return &st.characterTexts[size_t(character)];
}

// Lines count from 1. A missing one gives an empty string and never null, so callers can compare
// the result directly.
const char* LineOf(const CharacterTexts* texts, int line)
{
    if (!texts || line < 1 || size_t(line) > texts->lines.size())
        return "";
    return texts->lines[size_t(line - 1)].c_str();
}

// The first of the two lines of a cut-in kind (1 or 7), 0 for other kinds.
int FirstCutInLine(int kind)
{
    return kind == 0 ? 1 : (kind == 1 ? 7 : 0);
}

} // namespace

int DocumentEvents::countCutInLines(int character, int kind) const
{
    int first = FirstCutInLine(kind);
    if (!first)
        return 0;
    const CharacterTexts* texts = TextsOf(*state_, character);
    const char* a = LineOf(texts, first);
    const char* b = LineOf(texts, first + 1);
    // An empty first line counts as none, even if the second one has text.
    if (!*a)
        return 0;
    // A second line that is empty or equal to the first adds nothing: "A" and "A" count 1, "A" and
    // "B" count 2.
    return (!*b || std::strcmp(a, b) == 0) ? 1 : 2;
}

const char* DocumentEvents::getCutInLine(int character, int kind, int n) const
{
    int first = FirstCutInLine(kind);
    if (!first || character < 0 || character >= kCharacterCapacity)
        return nullptr;
    return LineOf(TextsOf(*state_, character), first + n);
}

const char* DocumentEvents::getCharacterMediaName(int character, int type) const
{
    if (type < 0 || type > 2 || character < 0 || character >= kCharacterCapacity)
        return nullptr;
    // As with the cut-in lines, null means an index out of range and an empty string means no
    // texts are stored.
    const CharacterTexts* texts = TextsOf(*state_, character);
    return texts ? texts->media[size_t(type)].c_str() : "";
}

void DocumentEvents::setCharacterLine(int character, int line, const char* text)
{
    if (character < 0 || character >= kCharacterCapacity || line < 1 || line > 64)
        return;
    auto& all = state_->characterTexts;
    if (all.size() <= size_t(character))
        all.resize(size_t(character) + 1);
    auto& lines = all[size_t(character)].lines;
    if (lines.size() < size_t(line))
        lines.resize(size_t(line));
    lines[size_t(line - 1)] = text ? text : "";
}

void DocumentEvents::setCharacterMediaName(int character, int type, const char* text)
{
    if (character < 0 || character >= kCharacterCapacity || type < 0 || type > 2)
        return;
    auto& all = state_->characterTexts;
    if (all.size() <= size_t(character))
        all.resize(size_t(character) + 1);
    all[size_t(character)].media[size_t(type)] = text ? text : "";
}

std::string TurnState::getProductTableName() const
{
    // Tested before the story flag, so the defence table wins when both are set.
    if (fourthByte_)
        return kDefenceProductTable;
    if (storyFlag_)
        return kStoryProductTable;
    return std::string();
}

int DocumentEvents::getScenarioFlag() const
{
    const auto& block = doc_.scenario().scenarioBlock;
    // A block too short to hold the byte, such as an empty one, reads as 0.
    return block.size() > kScenarioFlagOffset ? block[kScenarioFlagOffset] : 0;
}

} // namespace ov::model
