// The scenario event manager: loading, the trigger tests and the event run.
#include "tactics/screen/event_manager.h"

#include "app/script_window.h"
#include "engine/core/data_file.h"
#include "host/base/log.h"
#include "model/document_parts.h"
#include "model/game_document.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ov::core;

namespace ov::tactics {

namespace {

constexpr const char* COMMON_EVENTS = "DATA\\SLG\\EVENTCOMMON.DAT";
constexpr const char* TUTORIAL_SCRIPT = "TUTORIAL/TUTORIAL04";
// The country name that the character tests take as the reference.
constexpr const char* REFERENCE_COUNTRY = "DummyProductType";
// The slot whose condition kind never counts (the fiftieth common event).
constexpr int UNCONDITIONAL_SLOT = 49;

// Reads one event file into 100 slots; false when it could not be read.
bool ReadEventFile(const char* path, ScenarioEventRecord* slots)
{
    // The records are parsed into a local array and copied at the end, so a failed read leaves the
    // caller's slots as they were.
    std::array<ScenarioEventRecord, 100> records;
    const int32_t size = GetDataFileSize(path);
    if (size <= 0)
        return false;
    // Bytes after the 100 records are never read.
    const size_t wanted = std::min(size_t(size), evrec::FILE_SIZE);
    std::vector<uint8_t> bytes(wanted, 0);
    if (ReadDataFile(path, bytes.data(), 0, wanted) != int32_t(wanted)) {
        OV_LOG_WARN("events", "%s could not be read", path);
        return false;
    }
    if (size_t(size) > evrec::FILE_SIZE)
        OV_LOG_WARN("events", "%s: %zu bytes after the 100 records are ignored", path,
                    size_t(size) - evrec::FILE_SIZE);
    ParseScenarioEventFile(bytes.data(), bytes.size(), records, path);
    std::copy(records.begin(), records.end(), slots);
    return true;
}

// The map name without folder and extension ("" for an empty name).
std::string StemOf(const char* mapFileName)
{
    // The folder goes first, so that a dot in a folder name cannot be taken for the extension.
    // Only the last dot counts: "maps/A.B.JQM" gives "A.B".
    std::string name = mapFileName ? mapFileName : "";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

int& MessageOpacityOption()
{
    static int value = 0;
    return value;
}

GSLGEventMgr::GSLGEventMgr()
{
    for (auto& s : states_)
        s.store(UNTRIGGERED);
}

GSLGEventMgr::~GSLGEventMgr() = default;

ov::model::KVORDocument* GSLGEventMgr::Doc() const
{
    // An assigned document takes precedence over the game's own. The result can be null, which the
    // callers test before use.
    return doc_ ? doc_ : ov::model::GetGameDocument();
}

int GSLGEventMgr::StateOf(int slot) const
{
    return slot >= 0 && slot < SLOTS ? states_[size_t(slot)].load() : UNTRIGGERED;
}

// Stores the state without telling changes_; Mark is the way to change a state and report it.
void GSLGEventMgr::SetState(int slot, int state)
{
    if (slot >= 0 && slot < SLOTS)
        states_[size_t(slot)].store(state);
}

// The exchange reads the old state and stores the new one in a single atomic step, so the reported
// change is the one that took place. The slot is not checked here: callers must pass one from 0 to
// SLOTS - 1.
void GSLGEventMgr::Mark(int slot, int state, const std::string& cause)
{
    const int from = states_[size_t(slot)].exchange(state);
    if (changes_)
        changes_({slot, from, state, cause});
}

// Fills slots 0-99 from the common file and slots 100-199 from the scenario's file. All records
// are emptied first, so a missing file leaves its half without events rather than with those of
// the previous map. The event states are not touched here; a caller that wants a fresh start has
// to set them itself.
void GSLGEventMgr::LoadEvents(const char* mapFileName, EventUnitPieces* units)
{
    units_ = units;
    records_.fill(ScenarioEventRecord{});
    if (!ReadEventFile(COMMON_EVENTS, records_.data()))
        OV_LOG_INFO("events", "no common events (%s)", COMMON_EVENTS);
    // The scenario's file is named by the map's name without its extension
    // (whatever the extension and its case: maps are named "MAPn.JQM").
    stem_ = StemOf(mapFileName);
    if (stem_.empty())
        return;
    ov::model::KVORDocument* doc = Doc();
    // Cleared before the size test, so that the early return for an empty file leaves the flag
    // false.
    if (doc)
        doc->SetScenarioEventsLoaded(false);
    const std::string path = "DATA/SLG/" + stem_ + ".DAT";
    // The data-file test counts a missing file (-1) as present, and the flag
    // follows that test; only an empty file counts as absent.
    if (GetDataFileSize(path.c_str()) == 0)
        return;
    if (!ReadEventFile(path.c_str(), records_.data() + 100))
        OV_LOG_INFO("events", "no scenario events (%s)", path.c_str());
    if (doc)
        doc->SetScenarioEventsLoaded(true);
}

// Writes 4 bytes per slot in the machine's byte order, so dst needs room for 4 * SLOTS bytes.
// memcpy lets the buffer start at any alignment.
void GSLGEventMgr::SaveFiredStates(void* dst) const
{
    auto* out = static_cast<uint8_t*>(dst);
    for (int i = 0; i < SLOTS; ++i) {
        const int32_t v = states_[size_t(i)].load();
        std::memcpy(out + 4 * i, &v, 4);
    }
}

// Reads the layout that SaveFiredStates writes. The values are stored unchecked and without a call
// to changes_.
void GSLGEventMgr::LoadFiredStates(const void* src)
{
    const auto* in = static_cast<const uint8_t*>(src);
    for (int i = 0; i < SLOTS; ++i) {
        int32_t v = 0;
        std::memcpy(&v, in + 4 * i, 4);
        states_[size_t(i)].store(v);
    }
}

int GSLGEventMgr::GetScriptVariable(const char* name) const
{
    return script_ ? script_->GetVariableValue(name) : 0;
}

// Two gates apply in turn: the named script variable must equal the record's value, if the record
// names one, and then the condition kind must hold. An unlisted kind counts as fulfilled. Without
// a script window each variable reads as 0, so a record that asks for 0 still passes.
bool GSLGEventMgr::IsEventEnabled(int slot)
{
    if (slot < 0 || slot >= SLOTS)
        return false;
    ScenarioEventRecord& r = records_[size_t(slot)];
    if (r.conditionName != evrec::NO_VARIABLE) {
        const std::string name = evrec::VARIABLE_PREFIX + r.conditionName;
        if (GetScriptVariable(name.c_str()) != r.conditionValue)
            return false;
    }
    // This changes the stored record itself, so the slot's condition stays off until the events
    // are loaded again.
    if (slot == UNCONDITIONAL_SLOT)
        r.conditionKind = 0;
    // References count from 1 within a file, so the scenario half needs an offset: in slot 130 a
    // reference to 5 means slot 104, in slot 30 it means slot 4.
    const int base = slot >= 100 ? 100 : 0;
    switch (r.conditionKind) {
    case 1:
        // The record counts turns from 1 and turn_ from 0, both ends included: limits 3 and 5
        // accept turn_ values 2 to 4.
        return r.c[0] - 1 <= turn_ && turn_ <= r.c[1] - 1;
    case 2:
        return r.c[0] == conditionValue_ + 1;
    case 3:
    case 4:
        // An event refers to one of its own file's 100 events; another
        // number refers to none, and the condition does not hold.
        if (r.c[0] < 1 || r.c[0] > 100)
            return false;
        // Kind 3 wants the other event finished, kind 4 wants it not yet triggered. While that
        // event is triggered or running, neither holds.
        return StateOf(base + r.c[0] - 1) == (r.conditionKind == 3 ? DONE : UNTRIGGERED);
    default:
        return true;
    }
}

std::string GSLGEventMgr::CountryName(int side) const
{
    ov::model::KVORDocument* doc = Doc();
    if (!doc || side < 0 || side > 7)
        return std::string();
    const ov::model::SideWeaponTable* t =
        doc->sides().getSideWeaponTableCopy(doc->sides().getSide(side).weaponTableNo);
    if (!t)
        return std::string();
    const auto& n = t->name;
    // The name may fill its array without a terminating zero, so the length is bounded by the
    // array size.
    return std::string(n.data(), strnlen(n.data(), n.size()));
}

// side1 counts from 1, with 0 for no side, which only a wanted 0 matches. A wanted -1 means the
// reference side, that is the lowest one in play; -2 means a side that is not its friend, -3 a
// friend. Other values are compared directly, so 3 matches side1 3, whose side record is number 2.
bool GSLGEventMgr::MatchSide(int wanted, int side1) const
{
    if (side1 == 0)
        return wanted == 0;
    ov::model::KVORDocument* doc = Doc();
    int player = -1;
    for (int s = 0; doc && s < 8 && player < 0; ++s)
        if (doc->sides().isSideInPlay(s))
            player = s;
    const int side = side1 - 1;
    if (wanted == -1)
        return side == player;
    if (wanted == -2 || wanted == -3) {
        // Side records exist for 0-7 only: any other side is no one's.
        if (player < 0 || side == player || side < 0 || side > 7)
            return false;
        // Bit n of a friend mask stands for side n. With the reference side 0, a mask of 5 (bits 0
        // and 2) makes the tested side an ally, so -3 matches and -2 does not.
        const bool ally = (doc->sides().getFriendMask(side) & (1 << player)) != 0;
        return wanted == -2 ? !ally : ally;
    }
    return wanted == side1;
}

// A wanted value from 0 up is a unit identifier, and -1 takes any unit. The values -2 to -4 ask
// about the unit's country instead: the reference country itself, a side that is not its friend,
// or a friend of it. A side of -1 is looked up through units_; if it stays unknown, these three do
// not match.
bool GSLGEventMgr::MatchCharacter(int wanted, int unitId, int side) const
{
    if (wanted >= 0)
        return wanted == unitId;
    if (wanted == -1)
        return true;
    if (wanted < -4)
        return false;
    if (side == -1)
        side = units_ ? units_->SideOfUnit(unitId) : -1;
    if (side < 0 || side > 7)
        return false;
    ov::model::KVORDocument* doc = Doc();
    int reference = -1;
    for (int s = 0; s < 8 && reference < 0; ++s)
        if (CountryName(s) == REFERENCE_COUNTRY)
            reference = s;
    const std::string name = CountryName(side);
    if (wanted == -2)
        return name == REFERENCE_COUNTRY;
    // Without a side of the reference country there is nothing to be friend or foe of, and that
    // country's own units count as neither.
    if (reference < 0 || name == REFERENCE_COUNTRY || !doc)
        return false;
    const bool bit = (doc->sides().getFriendMask(side) & (1 << reference)) != 0;
    return wanted == -3 ? !bit : bit;
}

// Translates the facility number of an event record into the land number to compare. 0 accepts any
// land; 1-8 become 31-38, 9-12 share 39, 13-16 share 40, 17 becomes 41 and 19-24 become 43-48. 25
// and 26 stand outside the arithmetic, and 18 matches nothing.
bool GSLGEventMgr::MatchFacilityKind(int wanted, int landNo) const
{
    if (wanted == 0)
        return true;
    if (wanted >= 1 && wanted <= 8)
        return landNo == wanted + 30;
    if (wanted >= 9 && wanted <= 12)
        return landNo == 39;
    if (wanted >= 13 && wanted <= 16)
        return landNo == 40;
    if (wanted == 17 || (wanted >= 19 && wanted <= 24))
        return landNo == wanted + 24;
    if (wanted == 25)
        return landNo == 42;
    if (wanted == 26)
        return landNo == 143;
    return false;
}

// Tests a report against one record. The kind of the report and the trigger number in the record
// are separate numberings, so each case first checks that they belong together, for example kind 2
// with trigger 5. What a to d mean depends on the kind; p holds the values the record wants for
// them.
bool GSLGEventMgr::Matches(const ScenarioEventRecord& r, int kind, int a, int b, int c, int d) const
{
    const auto& p = r.p;
    // Tests two units at once: p[0] and p[1] describe the first with its side, p[2] and p[3] the
    // second with its side.
    const auto pairTest = [&](int a1, int b1, int c1, int d1) {
        return MatchCharacter(p[0], a1, b1) && MatchSide(p[1], b1) && MatchCharacter(p[2], c1, d1) &&
               MatchSide(p[3], d1);
    };
    switch (kind) {
    case 2:
        return r.trigger == 5 && MatchCharacter(p[0], a, b) && p[1] == b && p[2] == c && p[3] == d;
    case 3:
        return r.trigger == 6 && pairTest(a, b, c, d);
    case 4:
        if (r.trigger != 7 || !MatchCharacter(p[0], a, b) || !MatchCharacter(p[2], c, d))
            return false;
        // A -2 for one side leaves that side untested, and only the other side's value decides.
        // p[1] is looked at first, so when both are -2 it is p[3] that gets tested.
        if (p[1] == -2)
            return MatchSide(p[3], d);
        if (p[3] == -2)
            return MatchSide(p[1], b);
        return MatchSide(p[1], b) && MatchSide(p[3], d);
    case 5:
        return r.trigger == 8 && pairTest(a, b, c, d);
    case 6:
        // The record also matches with the two units exchanged, so it does not matter which one is
        // reported first.
        return r.trigger == 9 && (pairTest(a, b, c, d) || pairTest(c, d, a, b));
    case 7:
        return r.trigger == 10 && MatchCharacter(p[0], a, b) && MatchSide(p[1], b);
    case 8:
        return r.trigger == 11 && MatchSide(p[0], a);
    case 9:
        // p[1] is a lower limit here, while p[2] in kind 13 is an upper limit and kind 14 takes a
        // range with both ends included: 20 and 50 accept 20 to 50.
        return r.trigger == 12 && MatchSide(p[0], a) && b >= p[1];
    case 10:
        return r.trigger == 17 && MatchCharacter(p[0], a, b) && MatchSide(p[1], b) && p[2] == c && p[3] == d;
    case 11:
    case 12:
        if (r.trigger != (kind == 11 ? 18 : 19) || !MatchCharacter(p[0], a, b) || !MatchSide(p[1], b) ||
            !MatchFacilityKind(p[2], c))
            return false;
        return kind == 11 || MatchSide(p[3], d);
    case 13:
        // The side is passed as -1, so MatchCharacter looks it up from the unit when the country
        // matters.
        return r.trigger == 20 && MatchCharacter(p[0], a, -1) && MatchSide(p[1], b) && c <= p[2];
    case 14:
        return r.trigger == 26 && MatchCharacter(p[0], a, b) && MatchSide(p[1], b) && p[2] <= c && c <= p[3];
    case 15:
        return r.trigger == 27 && MatchCharacter(p[0], a, -1) && p[1] == b;
    case 16:
        return r.trigger == 28 && MatchSide(p[0], a) && p[1] == b && p[2] == c && p[3] == d;
    case 17:
        return r.trigger == 25 && p[0] == a && MatchSide(p[1], b) && p[2] == c;
    case 18:
        return r.trigger == 3 && p[0] == a;
    default:
        return false;
    }
}

// Marks all matching slots, not just the first; Process later runs them one by one. The result is
// false in every case, so callers learn nothing from it. Marks take effect within the same pass:
// once slot 0 is marked, a later common event whose kind 4 condition refers to event 1 is no
// longer enabled.
bool GSLGEventMgr::NotifyTrigger(int kind, int a, int b, int c, int d)
{
    if (kind < 2 || kind > 18)
        return false;
    for (int slot = 0; slot < SLOTS; ++slot) {
        // An event that has left UNTRIGGERED is passed over, so it fires once until its state is
        // reset.
        if (StateOf(slot) != UNTRIGGERED)
            continue;
        const ScenarioEventRecord& r = records_[size_t(slot)];
        if (r.trigger == 0 || !IsEventEnabled(slot) || !Matches(r, kind, a, b, c, d))
            continue;
        Mark(slot, (kind == 3 || kind == 18) ? TRIGGERED_PRIORITY : TRIGGERED, "trigger " + std::to_string(r.trigger));
    }
    return false;
}

void GSLGEventMgr::WriteResult(const ScenarioEventRecord& r)
{
    if (!script_)
        return;
    const std::string name = evrec::VARIABLE_PREFIX + r.resultName;
    script_->SetVariableText(name.c_str(), r.resultValue);
}

// side1 counts from 1, as MatchSide expects. A p[0] of -1 stands for any turn. The turn argument
// is compared with p[0] only; a condition of kind 1 reads turn_ instead, so the two have to agree
// in the caller's hands.
bool GSLGEventMgr::CheckTurnStart(int turn, int side1)
{
    bool any = false;
    for (int slot = 0; slot < SLOTS; ++slot) {
        const ScenarioEventRecord& r = records_[size_t(slot)];
        if (r.trigger != 1 || StateOf(slot) != UNTRIGGERED || !IsEventEnabled(slot))
            continue;
        if ((r.p[0] == turn || r.p[0] == -1) && MatchSide(r.p[1], side1)) {
            Mark(slot, TRIGGERED, "trigger 1");
            WriteResult(r);
            any = true;
        }
    }
    return any;
}

bool GSLGEventMgr::CheckTurnEnd(int turn, int side0)
{
    bool any = false;
    for (int slot = 0; slot < SLOTS; ++slot) {
        const ScenarioEventRecord& r = records_[size_t(slot)];
        if (r.trigger != 2 || StateOf(slot) != UNTRIGGERED || !IsEventEnabled(slot))
            continue;
        // side0 counts from 0, unlike the argument of CheckTurnStart, so side 0 is passed on as 1.
        if ((r.p[0] == turn || r.p[0] == -1) && MatchSide(r.p[1], side0 + 1)) {
            Mark(slot, TRIGGERED, "trigger 2");
            WriteResult(r);
            any = true;
        }
    }
    return any;
}

bool GSLGEventMgr::CheckUnitRemoved(int unitId)
{
    bool any = false;
    for (int slot = 0; slot < SLOTS; ++slot) {
        const ScenarioEventRecord& r = records_[size_t(slot)];
        if ((r.trigger != 10 && r.trigger != 11) || StateOf(slot) != UNTRIGGERED || !IsEventEnabled(slot))
            continue;
        bool hit = false;
        if (r.trigger == 10) {
            // The record's p2 stands in the unit's place and the removed
            // unit's identifier in the side's, as the event files expect.
            hit = MatchCharacter(r.p[0], r.p[1], unitId);
        } else {
            // Trigger 11 holds when no unit of a side other than p[0] is still shown and in play.
            // The removed unit must therefore be out of play before this call, or it counts as
            // well. An empty unit list fulfils the test.
            hit = true;
            for (int i = 0; units_ && i < units_->Count() && hit; ++i)
                if (units_->SideAt(i) != r.p[0] && units_->ShownAndInPlay(i))
                    hit = false;
        }
        if (hit) {
            Mark(slot, TRIGGERED, "trigger " + std::to_string(r.trigger));
            any = true;
        }
    }
    return any;
}

bool GSLGEventMgr::CheckTutorialStep()
{
    if (!script_ || script_->GetVariableValue("tutorial_status") != 4)
        return false;
    // Moving the status from 4 to 5 makes a repeated call return false, so one step asks for the
    // tutorial script once. Process starts that script when no event is waiting.
    script_->SetScriptVariable("tutorial_status", 5);
    tutorialRequest_ = true;
    return true;
}

// Only stores the report under the lock; it has no effect on the events until ApplyPostedReports
// runs. Tutorial steps go into the same queue, which keeps the order of all reports.
void GSLGEventMgr::PostTrigger(int kind, int a, int b, int c, int d)
{
    std::lock_guard<std::mutex> hold(postLock_);
    posted_.push_back({false, kind, a, b, c, d});
}

void GSLGEventMgr::PostTutorialStep()
{
    std::lock_guard<std::mutex> hold(postLock_);
    posted_.push_back({true, 0, 0, 0, 0, 0});
}

void GSLGEventMgr::ApplyPostedReports()
{
    std::deque<Posted> taken;
    {
        std::lock_guard<std::mutex> hold(postLock_);
        // The queue is emptied in one swap and worked off without the lock, so a callback may post
        // again without a deadlock. What it posts waits for the next call.
        taken.swap(posted_);
    }
    for (const Posted& p : taken) {
        if (p.tutorial)
            CheckTutorialStep();
        else
            NotifyTrigger(p.kind, p.a, p.b, p.c, p.d);
    }
}

// Hands out the finished event's action once: pending_ is cleared, and a further call gives zeros.
// Null output pointers are skipped.
void GSLGEventMgr::TakePendingAction(int* kind, int* x1, int* x2, int* x3, int* x4, int* x5)
{
    int v[6] = {};
    if (pending_ >= 0 && pending_ < SLOTS) {
        const ScenarioEventRecord& r = records_[size_t(pending_)];
        v[0] = r.action;
        for (size_t i = 0; i < 5; ++i)
            v[i + 1] = r.x[i];
        pending_ = -1;
    }
    int* out[6] = {kind, x1, x2, x3, x4, x5};
    for (size_t i = 0; i < 6; ++i)
        if (out[i])
            *out[i] = v[i];
}

void GSLGEventMgr::HandPendingAction()
{
    int k = 0, x[5] = {};
    // The action is consumed even when there is no screen to carry it out.
    TakePendingAction(&k, &x[0], &x[1], &x[2], &x[3], &x[4]);
    if (k > 0 && screen_)
        screen_->ExecuteEventAction(k, x[0], x[1], x[2], x[3], x[4]);
}

// The scripts_ callback gets the path before the window runs it. On failure scriptFailed_ stays
// set, and Process reads it at its next call to end the event.
bool GSLGEventMgr::StartEventScript(const std::string& path)
{
    scriptFailed_ = false;
    if (scripts_)
        scripts_(path);
    if (script_)
        script_->SetMessageOpacity(MessageOpacityOption());
    if (!script_ || !script_->RunScript(path.c_str(), 4, -1)) {
        // A script that cannot start would hold its event (and the turn
        // thread) for ever: it counts as ended at the next step.
        OV_LOG_WARN("events", "the event script %s could not start; the event ends", path.c_str());
        scriptFailed_ = true;
        return false;
    }
    return true;
}

void GSLGEventMgr::ShowScriptOverMap()
{
    if (screen_) {
        screen_->SetScriptRunning(true);
        screen_->HideChildWindows();
    }
    if (script_) {
        script_->SetVisible(true);
        if (screen_)
            screen_->FocusScriptWindow();
        script_->ImportVariables();
        script_->SetVisible(true);
    }
}

// Advances the event run by one step and is meant to be called repeatedly. It returns 0 when
// nothing happened, 1 while a script runs or has just started, 2 when an event ended with no
// script to follow, and 3 when the next script followed an ended one directly. At most one newly
// triggered event is taken per call.
int GSLGEventMgr::Process()
{
    processing_ = true;
    // Step 2: the running event.
    int running = -1;
    for (int i = 0; i < SLOTS && running < 0; ++i)
        if (StateOf(i) == RUNNING)
            running = i;
    bool ended = false;
    if (running >= 0) {
        // Without a script window, or after a failed start, the running event counts as ended at
        // once.
        if (script_ && !scriptFailed_ && !script_->IsStopped())
            return 1;
        scriptFailed_ = false;
        Mark(running, DONE, "script ended");
        // From here on the event's action waits in pending_. It is handed over below if another
        // event follows; otherwise it stays there for TakePendingAction.
        pending_ = running;
        ended = true;
    }
    // Steps 3 and 4: the next triggered event.
    int next = -1;
    bool resultTwo = false;
    // Slots are taken in ascending order, whichever of the two triggered states they have.
    for (int i = 0; i < SLOTS; ++i) {
        const int s = StateOf(i);
        if (s != TRIGGERED && s != TRIGGERED_PRIORITY)
            continue;
        if (s == TRIGGERED_PRIORITY)
            priority_ = false;
        Mark(i, RUNNING, "process");
        if (!records_[size_t(i)].script.empty()) {
            next = i;
            break;
        }
        if (ended) {
            // pending_ holds a single slot, so the ended event's action has to go out before this
            // event takes its place.
            HandPendingAction();
            ended = false;
        }
        if (script_)
            script_->ExportVariables();
        Mark(i, DONE, "no script");
        pending_ = i;
        resultTwo = true;
        break;
    }
    if (next >= 0 && !ended) {
        // Step 5.
        if (script_)
            script_->ExportVariables();
        std::string path = records_[size_t(next)].script;
        // Doubled backslashes in the record's path are reduced to single ones. The search goes on
        // one place after the one kept, so it is not examined twice.
        for (size_t at = path.find("\\\\"); at != std::string::npos; at = path.find("\\\\", at + 1))
            path.erase(at, 1);
        StartEventScript(path);
        ShowScriptOverMap();
        if (script_ && script_->GetVariableValue("tutorial_status") == 12 && screen_)
            screen_->ResetTutorialHangar();
        return 1;
    }
    if (next >= 0) {
        // Step 6: the ended event's action first, then the next script.
        HandPendingAction();
        if (script_)
            script_->ExportVariables();
        StartEventScript(records_[size_t(next)].script);
        if (screen_)
            screen_->SetScriptRunning(true);
        if (script_) {
            script_->SetVisible(true);
            if (screen_) {
                screen_->RestoreScriptFocus();
                screen_->FocusScriptWindow();
            }
            script_->ImportVariables();
            script_->SetVisible(true);
        }
        WriteResult(records_[size_t(next)]);
        return 3;
    }
    if (ended) {
        // Step 7: no further script; the screen comes back.
        if (screen_) {
            screen_->RestoreChildWindows();
            screen_->SetScriptRunning(false);
        }
        if (script_) {
            script_->SetVisible(false);
            if (screen_)
                screen_->RestoreScriptFocus();
            script_->SetVisible(false);
        }
        return 2;
    }
    if (resultTwo)
        return 2;
    // Reached only when no event ran or was waiting; until then the request stays set.
    if (tutorialRequest_.load()) {
        // Step 9.
        StartEventScript(TUTORIAL_SCRIPT);
        tutorialRequest_ = false;
        ShowScriptOverMap();
        return 1;
    }
    return 0;
}

}  // namespace ov::tactics
