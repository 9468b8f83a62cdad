// Game events composed by the document, the event subject, the per-base
// entries, and the battle-view texts of characters.
#include "model/game_events.h"

#include "model/corps_deploy.h"
#include "model/document_parts.h"
#include "model/scenario_state.h"

#include <cstring>

namespace ov::model {

namespace {

// Scenario-info records: texts of 124 bytes follow the key, the title and the two words.
constexpr size_t kStageTextOffset = 70;
constexpr size_t kStageTextSize = 124;
constexpr size_t kScenarioFlagOffset = 16060;
constexpr int kSpecialOfficerKey = 500;
constexpr uint8_t kLostMarks = CHARACTER_DEAD | CHARACTER_KEPT_OUT;

// "日防" in Shift-JIS: the product table of the defence campaign.
constexpr char kDefenceProductTable[] = "\x93\xFA\x96\x68";
constexpr char kStoryProductTable[] = "DummyProductType";

int CharacterOf(const TroopRecord& t)
{
    return t.GetCharacterIndex();
}

// Sum of member strengths against a full troop, in percent (0 for a weapon
// that names no members or no strength, which would otherwise divide by 0).
int StrengthPercent(const KVORDocument& doc, const TroopRecord& t)
{
    const WeaponInfo_t* w = t.Weapon(doc);
    int full = w ? int(w->members) * int(w->strengthPerMember) : 0;
    return full > 0 ? t.SumMembers() * 100 / full : 0;
}

} // namespace

void DocumentCore::EventStateDeleter::operator()(GameEventState* state) const
{
    delete state;
}

GameEventState& KVORDocument::eventState()
{
    return *core_->eventState_;
}

const GameEventState& KVORDocument::eventState() const
{
    return *core_->eventState_;
}

void KVORDocument::applyListIfEnabled(const MessageArgs& event)
{
    if (core_->eventState_->enabled)
        deliverEvents(&event, 1);
}

int KVORDocument::queueEvent(const MessageArgs& event)
{
    GameEventState& st = *core_->eventState_;
    if (!st.enabled)
        return 0;
    st.queue.push_back(event);
    st.queued = int(st.queue.size());
    return st.queued;
}

void KVORDocument::flushEvents()
{
    GameEventState& st = *core_->eventState_;
    if (!st.enabled || st.queue.empty())
        return;
    // The listener may compose further events: hand it a batch of its own.
    std::vector<MessageArgs> batch;
    batch.swap(st.queue);
    st.queue.reserve(kEventQueueReserve);
    st.queued = 0;
    deliverEvents(batch.data(), int(batch.size()));
}

void KVORDocument::deliverEvents(const MessageArgs* batch, int count)
{
    const auto& deliver = core_->eventState_->hooks.deliver;
    if (deliver && batch && count > 0)
        deliver(batch, count);
}

void KVORDocument::resetEvents()
{
    GameEventState& st = *core_->eventState_;
    st.enabled = 1;
    st.baseEntries.clear();
    clearEventSubject();
}

void KVORDocument::setEventSubject(int side, int index, bool byIndex)
{
    EventSubject& s = core_->eventState_->subject;
    if (side == 8)
        s = {8, -1};
    else if (byIndex)
        s = {side, index};
    else
        s = {side, CharacterOf(sides().getTroop(side, index))};
}

EventSubject KVORDocument::getEventSubject() const
{
    return core_->eventState_->subject;
}

void KVORDocument::clearEventSubject()
{
    core_->eventState_->subject = EventSubject();
}

void KVORDocument::reportTroopMoved(int side, int index)
{
    const TroopRecord& t = sides().getTroop(side, index);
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
    if (a >= 0 && targetSide <= 99) {
        const TroopRecord& target = doc.sides().getTroop(targetSide, targetIndex);
        int c = CharacterOf(target);
        if (c >= 0)
            doc.queueEvent({kind, a, actingSide, c, targetSide});
        std::vector<TroopRef> cargo;
        doc.collectCargoTree(target, targetSide, cargo);
        for (const TroopRef& r : cargo) {
            int rc = CharacterOf(doc.sides().getTroop(r.side, r.index));
            if (rc >= 0 && r.side <= 99)
                doc.queueEvent({kind, a, actingSide, rc, r.side});
        }
    }
    if (!carried)
        doc.flushEvents();
}

} // namespace

void KVORDocument::reportTroopHit(int side, int index, int targetSide, int targetIndex)
{
    int acting = (side >= 101 && side <= 107) ? side - 100 : side;
    ReportHit(*this, EVENT_TROOP_HIT, side, index, acting, targetSide, targetIndex);
}

void KVORDocument::reportTroopHitByCode(int side, int index, int targetSide, int targetIndex)
{
    ReportHit(*this, EVENT_TROOP_HIT_BY_CODE, side, index, side, targetSide, targetIndex);
}

void KVORDocument::reportPair(int a, int b, int c, int d, bool alternative)
{
    applyListIfEnabled({alternative ? EVENT_PAIR_ALTERNATIVE : EVENT_PAIR, a, b, c, d});
}

void KVORDocument::reportTroopLost(int side, int index)
{
    GameEventState& st = *core_->eventState_;
    int q = CharacterOf(sides().getTroop(side, index));
    if (q >= 0)
        applyListIfEnabled({EVENT_CHARACTER_LOST, q, side, 0, 0});
    if (st.enabled && q >= 0 && q < kCharacterCapacity) {
        CharacterRecord& ch = partCorps_->corps_->characters[size_t(q)];
        if (ch.joined > 0 && !(ch.flags & kLostMarks) && corps().getCorpsSlot() != 1) {
            if (ch.number >= kSpecialOfficerKey) {
                ch.flags |= CHARACTER_DEAD;
                SendCorpsAppCommand(kAppCommandOfficerLost, 0, kAppCommandOfficerLostValue);
            } else {
                ch.flags |= CHARACTER_KEPT_OUT;
            }
            ch.flags &= uint8_t(~CHARACTER_ABOARD);
            SendCorpsAppCommand(kAppCommandCharacterLost, 0, uintptr_t(q) | kAppCommandCharacterLostTag);
        }
    }
    st.characterLost = 1;
}

void KVORDocument::reportSide(int side)
{
    if (side >= 0 && side < 8)
        applyListIfEnabled({EVENT_SIDE, side, partSides_->sides_[size_t(side)].state, 0, 0});
}

void KVORDocument::reportBaseTaken(int troopIndex, int side, int base)
{
    GameEventState& st = *core_->eventState_;
    if (base < 0 || base >= bases().getBaseCount())
        return;
    int c = CharacterOf(sides().getTroop(side, troopIndex));
    // A loaded game brings its bases without their entries: make them here.
    if (st.baseEntries.size() < size_t(bases().getBaseCount()))
        st.baseEntries.resize(size_t(bases().getBaseCount()));
    st.baseEntries[size_t(base)] = {c, side, 0};
    if (c < 0)
        return;
    const BaseRecord& b = partBases_->bases_[size_t(base)];
    applyListIfEnabled({EVENT_BASE_TAKEN, c, side, b.col, b.row});
    MessageArgs land{EVENT_BASE_LAND_TAKEN, c, side, b.land, int(b.setupOwner1) - 1};
    applyListIfEnabled(land);
    for (int n = 0; n < bases().getBaseCount(); ++n)
        if (partBases_->bases_[size_t(n)].land == b.land && partBases_->bases_[size_t(n)].owner1 != side + 1)
            return;
    land.kind = EVENT_ALL_LAND_TAKEN;
    applyListIfEnabled(land);
}

void KVORDocument::reportStrength(int side, int index)
{
    if (side > 99)
        return;
    const TroopRecord& t = sides().getTroop(side, index);
    auto queueBoth = [&](const TroopRecord& troop, int troopSide) {
        int c = CharacterOf(troop);
        if (c < 0 || troopSide > 99)
            return;
        int percent = StrengthPercent(*this, troop);
        queueEvent({EVENT_STRENGTH, c, troopSide, percent, 0});
        queueEvent({EVENT_STRENGTH_2, c, troopSide, percent, 0});
    };
    queueBoth(t, side);
    std::vector<TroopRef> cargo;
    collectCargoTree(t, side, cargo);
    for (const TroopRef& r : cargo)
        queueBoth(sides().getTroop(r.side, r.index), r.side);
    if (!t.IsCarried())
        flushEvents();
}

void KVORDocument::reportValues(int a, int b, int c, int d)
{
    applyListIfEnabled({EVENT_VALUES, a, b, c, d});
}

void KVORDocument::reportInterrupt(bool flag)
{
    if (partTurn_->phase_.IsInterrupted())
        applyListIfEnabled({EVENT_INTERRUPT, flag ? 1 : 2, 0, 0, 0});
}

void KVORDocument::reportTrigger8(int value)
{
    const GameEventState& st = *core_->eventState_;
    // A positive override stands in for the value the rules passed.
    if (st.triggerOverride > 0)
        value = st.triggerOverride;
    if (st.hooks.notifyTrigger)
        st.hooks.notifyTrigger(8, value + 1, 0, 0, 0);
}

void KVORDocument::notifyTacticsPanel64(int n)
{
    const GameEventState& st = *core_->eventState_;
    if (n < 0 || kStageTextOffset + kStageTextSize * size_t(n + 1) > kScenarioInfoSize ||
        !st.hooks.showStageText)
        return;
    int stage = partCorps_->corps_->stageNumbers[0];
    const ScenarioInfoRecord* info = nullptr;
    for (int i = 0; i < partTables_->scenarioInfoCount_ && i < int(partTables_->scenarioInfo_.size()); ++i)
        if (partTables_->scenarioInfo_[size_t(i)].Number() == stage) {
            info = &partTables_->scenarioInfo_[size_t(i)];
            break;
        }
    if (!info)
        return;
    char text[kStageTextSize + 1] = {};
    std::memcpy(text, &info->bytes[kStageTextOffset + kStageTextSize * size_t(n)], kStageTextSize);
    if (!st.hooks.showStageText(text))
        return;
    if (st.hooks.playOfficerVoice)
        st.hooks.playOfficerVoice(stage, n);
}

namespace {

const CharacterTexts* TextsOf(const GameEventState& st, int character)
{
    if (character < 0 || size_t(character) >= st.characterTexts.size())
        return nullptr;
    return &st.characterTexts[size_t(character)];
}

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

int KVORDocument::countCutInLines(int character, int kind) const
{
    int first = FirstCutInLine(kind);
    if (!first)
        return 0;
    const CharacterTexts* texts = TextsOf(*core_->eventState_, character);
    const char* a = LineOf(texts, first);
    const char* b = LineOf(texts, first + 1);
    if (!*a)
        return 0;
    return (!*b || std::strcmp(a, b) == 0) ? 1 : 2;
}

const char* KVORDocument::getCutInLine(int character, int kind, int n) const
{
    int first = FirstCutInLine(kind);
    if (!first || character < 0 || character >= kCharacterCapacity)
        return nullptr;
    return LineOf(TextsOf(*core_->eventState_, character), first + n);
}

const char* KVORDocument::getCharacterMediaName(int character, int type) const
{
    if (type < 0 || type > 2 || character < 0 || character >= kCharacterCapacity)
        return nullptr;
    const CharacterTexts* texts = TextsOf(*core_->eventState_, character);
    return texts ? texts->media[size_t(type)].c_str() : "";
}

void KVORDocument::setCharacterLine(int character, int line, const char* text)
{
    if (character < 0 || character >= kCharacterCapacity || line < 1 || line > 64)
        return;
    auto& all = core_->eventState_->characterTexts;
    if (all.size() <= size_t(character))
        all.resize(size_t(character) + 1);
    auto& lines = all[size_t(character)].lines;
    if (lines.size() < size_t(line))
        lines.resize(size_t(line));
    lines[size_t(line - 1)] = text ? text : "";
}

void KVORDocument::setCharacterMediaName(int character, int type, const char* text)
{
    if (character < 0 || character >= kCharacterCapacity || type < 0 || type > 2)
        return;
    auto& all = core_->eventState_->characterTexts;
    if (all.size() <= size_t(character))
        all.resize(size_t(character) + 1);
    all[size_t(character)].media[size_t(type)] = text ? text : "";
}

std::string TurnState::getProductTableName() const
{
    if (fourthByte_)
        return kDefenceProductTable;
    if (storyFlag_)
        return kStoryProductTable;
    return std::string();
}

int KVORDocument::getScenarioFlag() const
{
    const auto& block = GetScenarioState().scenarioBlock;
    return block.size() > kScenarioFlagOffset ? block[kScenarioFlagOffset] : 0;
}

} // namespace ov::model
