// The map command thread: its loop, its window, the requests it sends and
// the handlers of clicks, selections and picks.
#include "rules/mapwin/map_win.h"

#include "engine/core/tick_ms.h"
#include "rules/mapwin/map_win_internal.h"

#include "host/base/text_code.h"
#include "model/document_lock.h"
#include "model/document_parts.h"
#include "rules/commands/command_rules.h"
#include "rules/map/hex_marks.h"
#include "rules/search/hex_range_proc.h"
#include "rules/map/troop_queries.h"
#include "system/p_message.h"
#include "system/p_sync.h"
#include "system/quit_flag.h"

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace ov::system;
using namespace ov::core;

namespace ov::rules {

using namespace ov::model;
using namespace mapwin;

namespace {

// The rules reach the screens through the engine window; a stopping map
// thread counts as no sub-window, so the rules' own waits end with it.
class MapWinLink : public ScreenLink
{
public:
    MapWinLink(KVORMapWin& owner, MapWinScreen& screen) : owner_(owner), screen_(screen) {}
    bool hasSubWindow() const override
    {
        // Looked up on each call, as the engine window and its sub-window can go while the rules
        // wait.
        KVORMainWindow* w = GetAppMainWin();
        return w && w->getSubWindow() && !owner_.isStopRequested();
    }
    void sendRequest(int number, intptr_t param, zqCEvent& answer) override
    {
        // The address of the event travels in the message, so the caller must keep the event alive
        // until it is answered or given up. With no main window nothing is sent and the event
        // stays unsignalled.
        if (KVORMainWindow* w = GetAppMainWin())
            w->sendMessage(uint32_t(number), WPARAM(param), LPARAM(PtrWord(&answer)));
    }
    void notify(int number, int p1, int p2) override
    {
        // The first value passes through uint32_t, so -1 arrives as 0xFFFFFFFF and is not
        // sign-extended in a wider WPARAM; the second keeps its sign.
        if (KVORMainWindow* w = GetAppMainWin())
            w->sendMessage(uint32_t(number), WPARAM(uint32_t(p1)), LPARAM(p2));
    }
    void trigger(int occurrence, int a, int b, int c, int d) override
    {
        screen_.notifyTrigger(occurrence, a, b, c, d);
    }
    void showHexCommand(int command, int code, int troop, int col, int row) override
    {
        screen_.showHexCommand(command, code, troop, col, row);
    }

private:
    // Both are plain references: the window owns this link, and the screen must outlive the
    // window.
    KVORMapWin& owner_;
    MapWinScreen& screen_;
};

void TagCompletion(int, UINT message, uintptr_t data, LRESULT result)
{
    // The window is looked up again when the answer comes, since the callback carries just the tag
    // and the window may have gone by then. In that case the answer is dropped.
    KVORMainWindow* w = GetAppMainWin();
    if (auto* self = w ? dynamic_cast<KVORMapWin*>(w->getSubWindow()) : nullptr)
        self->screen().tagDone(message, int(data), result);
}

} // namespace

LRESULT MapWinProc(int, UINT message, WPARAM wparam, LPARAM lparam)
{
    KVORMainWindow* w = GetAppMainWin();
    // The window procedure has no object of its own and finds it as the engine window's
    // sub-window. While that is missing or of another class, messages are answered 0 without
    // reaching a handler.
    auto* self = w ? dynamic_cast<KVORMapWin*>(w->getSubWindow()) : nullptr;
    if (!self)
        return 0;
    zqCMessage r(message, uint32_t(wparam), uint32_t(lparam));
    return self->windowProc(r);
}

KVORMapWin::KVORMapWin(KVORDocument& doc, MapWinScreen& screen)
    : zqCWin("KVOR_MAPWINDOW_CNAME"), doc_(doc), screen_(screen)
{
    // The link comes before the rules, which are built on a reference to it.
    link_ = std::make_unique<MapWinLink>(*this, screen);
    rules_ = std::make_unique<MapWinRules>(doc, *link_);
    // The screens read the busy byte through the document (isUiBusy).
    doc.turn().setMapCommandBusyFlag(&m_busy);
}

// Holds the event of whoever waits for the window to be ready. initialize() swaps it for null and
// signals it, so one event is signalled once.
std::atomic<zqCEvent*> KVORMapWin::startEventSlot{nullptr};
// Read again for each message in run(). Null means that messages are dispatched without this lock.
std::atomic<std::recursive_mutex*> KVORMapWin::handlerLock{nullptr};

namespace {
// The handler lock as the map command thread's loop holds it (null on other
// threads, and while no message is dispatched).
thread_local std::unique_lock<std::recursive_mutex>* tLoopHold = nullptr;

// Leaves the loop's handler lock for the life of the object, when this
// thread holds it once only (a handler nested in a send keeps it), and the
// document with it. The document goes first and comes back last, so the
// two locks are always taken in the loop's order.
class LoopHoldReleased
{
public:
    LoopHoldReleased()
    {
        // The flag records that this very object let go. A second object built inside the first
        // finds owns_lock() false, does nothing, and leaves the retaking to the outer one.
        if (tLoopHold && tLoopHold->owns_lock()) {
            tLoopHold->unlock();
            released_ = true;
        }
    }
    ~LoopHoldReleased()
    {
        if (released_)
            tLoopHold->lock();
    }
    LoopHoldReleased(const LoopHoldReleased&) = delete;
    LoopHoldReleased& operator=(const LoopHoldReleased&) = delete;

private:
    // Members are built before the constructor's body and destroyed after the destructor's body.
    // That is what releases the document ahead of the handler lock and takes it back behind it, so
    // this must stay a member.
    ov::model::DocumentUnheld document_;
    bool released_ = false;
};
} // namespace

KVORMapWin::~KVORMapWin()
{
    // The body uses the fields below: it has ended before they go. It may
    // sit in a send to the thread deleting it, so those sends run meanwhile.
    requestStop();
    // Each round gives the thread 34 ms to end while its sends to this thread are served. A plain
    // join here could wait for a thread that is itself waiting for an answer from this one.
    while (!hasThreadEnded())
        if (!stopWithin(34))
            p_sleep(1);
    stopAndJoin();
    // Done after the join, when the loop no longer writes the busy byte, and before the byte
    // itself goes, so the document is not left pointing into a deleted window.
    doc_.turn().setMapCommandBusyFlag(nullptr);
    m_savedMarks.clear();
}

bool KVORMapWin::stopWithin(int ms)
{
    // The steady clock keeps the limit right if the system time is changed. A limit of 0 still
    // gives one full round of stopping and dispatching.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (stop(1))
            return true;
        // Only the main thread's peek sees the sends; window -1 takes no posts.
        PMessage m;
        while (p_peek_message(&m, -1, 0, 0, PM_REMOVE))
            p_dispatch_message(&m);
        if (std::chrono::steady_clock::now() >= until)
            return stop(0);
    }
}

void KVORMapWin::setRules(std::unique_ptr<MapWinRules> rules)
{
    // The former rules are destroyed by this assignment, so no handler may be running in them. The
    // link stays the same object.
    rules_ = std::move(rules);
}

ScreenLink& KVORMapWin::screenLink()
{
    return *link_;
}

void KVORMapWin::run()
{
    handle_ = p_create_window(MapWinProc);
    // Queued before the screen is told the handle, so the initialisation stands ahead of whatever
    // is posted in reply to that answer.
    postMessage(MW_INITIALISE, 0, 0);
    PostScreenAnswer(MapWindowAnswer{handle_});
    m_busy = 0;
    for (;;) {
        // The time is compared as an unsigned difference, which stays right when the tick counter
        // wraps: from 0xFFFFFFF0 to 0x00000010 it gives 32.
        const uint32_t t0 = GetTickMs();
        p_sleep(SLICE_MS);
        if (p_is_quit_requested())
            break;
        // The sleep counts towards the slice, so the test comes last: at least one message is
        // looked for in each round, even if the sleep has used up the time.
        do {
            PMessage m;
            if (p_peek_message(&m, handle_, 0, 0, PM_REMOVE)) {
                // Stays set from one message to the next and is cleared when a peek finds the
                // queue empty, so readers see no idle gap inside a run of messages.
                m_busy = 1;
                // Declared outside the document's block, so the document is released first and the
                // handler lock afterwards, the reverse of the order in which they were taken.
                std::unique_lock<std::recursive_mutex> hold;
                if (std::recursive_mutex* l = handlerLock.load())
                    hold = std::unique_lock<std::recursive_mutex>(*l);
                // Publishes the hold to this thread, so that a request made deep inside a handler
                // can let go of it while it waits.
                tLoopHold = &hold;
                {
                    // The handlers change the document the screens draw.
                    ov::model::DocumentHold document;
                    p_translate_message(&m);
                    p_dispatch_message(&m);
                }
                // Withdrawn before the hold goes out of scope, or the pointer would be left to a
                // dead local.
                tLoopHold = nullptr;
                handled_.fetch_add(1);
            } else {
                m_busy = 0;
            }
        } while (uint32_t(GetTickMs() - t0) < uint32_t(SLICE_MS) && !isStopRequested());
        if (isStopRequested())
            break;
    }
    // The loop can be left in the middle of a run of messages, with the busy byte still set.
    m_busy = 0;
    p_destroy_window(handle_);
    handle_ = 0;
    // Orders left for this window are never taken now.
    ClearMapOrders();
}

int KVORMapWin::handle(uint32_t msg, uint32_t wparam, uint32_t lparam)
{
    // Runs one message on the caller's own thread through the same windowProc, past the queue. It
    // takes neither the handler lock nor the document itself, so a caller that needs them must
    // hold them.
    zqCMessage r(msg, wparam, lparam);
    m_busy = 1;
    int v = windowProc(r);
    m_busy = 0;
    handled_.fetch_add(1);
    return v;
}

void KVORMapWin::setStateForTest(int state, bool ordering, int col, int row)
{
    m_state = state;
    m_ordering = ordering ? 1 : 0;
    m_col = col;
    m_row = row;
}

// Returns 1 when the message was handled, with the answer for a sender in r.result, and 0 when it
// was not. The order is out of the box before its handler runs, so a handler may deposit further
// orders.
int KVORMapWin::onMessage(zqCMessage& r)
{
    if (r.message == MW_INITIALISE) {
        initialize();
        r.result = 1;
        return 1;
    }
    // A typed order comes by its ticket; the numbered ones are read into one.
    std::optional<MapOrder> order = r.message == MW_ORDER ? TakeMapOrder(uint32_t(r.wparam))
                                                          : MapOrderFromMessage(r.message, r.wparam, r.lparam);
    if (!order)
        return 0; // an unlisted message, or a ticket already taken
    r.result = takeOrder(*order);
    return 1;
}

// The value returned becomes the result of a SendMapOrder. It says which kind of order ran, not
// whether it succeeded: a refused click still gives 1.
int KVORMapWin::takeOrder(const MapOrder& order)
{
    return std::visit(
        OrderVisitor{
            [this](const HexClickOrder& o) {
                onHexClick(o.col, o.row);
                return 1;
            },
            [this](const SelectTroopOrder& o) {
                onSelectTroop(o.side, o.index);
                return 1;
            },
            [this](const PrepareOrder& o) {
                prepareCommand(o.code);
                return 1;
            },
            [this](const ExecuteOrder& o) {
                // The order carries the code alone. Its troop and hex come from the pending
                // fields, which must be set before the order is posted, as the merge in
                // onOrderClick does.
                executeCommand(o.code, m_pendingTroop, m_pendingHex);
                return 1;
            },
            [this](const OrderStateOrder& o) {
                m_state = o.state == OrderStateNotice::ATTACK_TARGETS ? kOrderAttackTargets
                          : o.state == OrderStateNotice::DROP_CHOSEN  ? kOrderAirDropChosen
                                                                      : kOrderStarted;
                return 1;
            },
            [this](const WeaponSlotOrder& o) {
                // Code 101 gives slot 0, code 103 slot 2. The code is not checked here.
                m_weaponSlot = o.code - 101;
                return 1;
            },
            [this](const WeaponChoiceOrder& o) {
                onWeaponChoice(o.choice);
                return 1;
            },
            [this](const PrepareAgainOrder& o) {
                prepareAgain(o.code, o.code == CMD_DESTROY ? o.slot : m_weaponSlot);
                return 1;
            },
            [this](const MarksOrder& o) {
                if (o.action == MarksAction::RESTORE)
                    restoreMarks();
                else if (o.action == MarksAction::SAVE)
                    saveMarks();
                else
                    clearSavedMarks();
                return 1;
            },
            [this](const NextCodeOrder& o) {
                m_nextCode = o.code;
                return 0;
            },
            [](const ResetDisplayOrder&) {
                if (KVORMainWindow* mw = GetAppMainWin()) {
                    mw->resetMapDisplay(0);
                    mw->refreshPanels();
                }
                return 0;
            },
            [this](const SpecialChoiceOrder& o) {
                chooseSpecialTroop(o.col, o.row);
                return 1;
            },
            [this](const InputPhaseOrder& o) {
                inputPhase(o.phase, 1);
                return 0;
            },
        },
        order);
}

void KVORMapWin::onSelectTroop(int side, int index)
{
    // An order starts only while the turn thread waits in the human side's
    // command phase (the document must hold still), and only for a troop of
    // a side that exists.
    if (!rules_->isWaitingForUi() || rules_->phase() != turnphase::COMMANDS || side < 0 || side > 7 || index < 0 ||
        index >= TroopCount(doc_, side) || !Troop(doc_, side, index).IsValid())
        return;
    // The order starts from the hex in the troop's record, so a fresh order does not count as
    // moved().
    const TroopRecord& t = Troop(doc_, side, index);
    startOrder(side, index, t.col, t.row);
}

// --- Requests ---

bool KVORMapWin::request(ScreenAnswer ask, int& answer, int preset, bool post)
{
    // Asks the screen and waits for its answer, in slices of SLICE_MS. It returns false when there
    // is no main window, when the thread is stopping or when the sub-window is gone. The handler
    // lock and the document are let go during the wait, so a caller must read the document again
    // afterwards and not trust what it saw before.
    KVORMainWindow* w = GetAppMainWin();
    if (!w)
        return false;
    zqCEvent* ev = rules_->freshEvent();
    // The preset goes in before the question leaves, because a sent question may be answered
    // before sendMessage returns, and a later preset would overwrite that answer.
    ev->setAnswer(preset);
    SetAnswerEvent(ask, ev);
    const ScreenAnswerMessage m = ScreenAnswerToMessage(ask);
    waitingOn_ = m.message;
    if (post)
        w->postMessage(m.message, WPARAM(m.a), LPARAM(m.b));
    else
        w->sendMessage(m.message, WPARAM(m.a), LPARAM(m.b));
    // Starts false even after a send: an answer already given is picked up by the first wait. The
    // value 258 is WAIT_TIMEOUT, so any other result ends the wait.
    bool answered = false;
    // The answer may take the player's time: the screen's sends run meanwhile.
    LoopHoldReleased waiting;
    // The stop is tested before every slice: a stopping thread or a lost
    // sub-window ends the wait unanswered.
    while (!answered && !isStopRequested() && w->getSubWindow())
        answered = ev->wait(SLICE_MS) != 258;
    // An unanswered request gives the preset back, so callers that ignore the return value still
    // read a defined answer.
    answer = answered ? ev->answer() : preset;
    waitingOn_ = 0;
    // The rules are told whether the answer came, since the screen may still know an event that
    // was given up. The locks come back after this, when the waiting object is destroyed at the
    // return.
    rules_->releaseEvent(ev, answered);
    return answered;
}

void KVORMapWin::refreshScreen(zqCEvent* event)
{
    int answer = 0;
    request(ScreenRefreshAnswer{}, answer);
    // Signalled whether or not the refresh was answered, so that whoever waits on the event is not
    // left waiting by a stop.
    if (event)
        event->signal();
}

void KVORMapWin::inputPhase(int phase, int flag)
{
    SendScreenAnswer(InputPhaseAnswer{phase, flag});
}

int KVORMapWin::messageBox(const char* text, const char* title, unsigned type)
{
    KVORMainWindow* w = GetAppMainWin();
    // The title is converted here, but the text must already be in code page 932, as onDestination
    // prepares it.
    const std::string sjisTitle = ConvertTextLossy(TextCode::Cp932, TextCode::Utf8, title);
    // The document's popups are held back while the box is up.
    const uint8_t popups = rules_->popupAllowed.exchange(0);
    const int answer = w ? w->messageBox(text, sjisTitle.c_str(), type) : 0;
    // Puts the former value back rather than 1, so a caller that had already held the popups back
    // finds them still held.
    rules_->popupAllowed = popups;
    return answer;
}

void KVORMapWin::taggedPost(uint32_t msg, uint32_t wparam, int tag)
{
    // Queues the message for this same window, so it runs after the current handler, and
    // TagCompletion then passes the result to the screen with the tag. Fields that the message
    // will read must be set before the call.
    p_post_message_callback(handle_, msg, WPARAM(wparam), 0, TagCompletion, uintptr_t(tag));
    p_sleep(35);
}

void KVORMapWin::refresh()
{
    refreshScreen(nullptr);
}

uint32_t KVORMapWin::askList(std::vector<uint32_t>& list, int mode, int kind)
{
    // The record points into the caller's list and lives on this stack. Both stay in place because
    // request() returns only when the wait is over.
    CandidateListRequest rec{list.data(), int(list.size()), mode, kind};
    int answer = 0;
    // The answer packs two halves, and a low half of 8 is a cancel. Giving up returns 8 with 0,
    // which callers treat like a plain cancel, unlike 8 with -1 or -2.
    if (!request(ChoiceListAnswer{&rec}, answer))
        return PackHalves(8, 0); // given up: a Cancel
    return uint32_t(answer);
}

// --- State helpers ---

bool KVORMapWin::moved()
{
    // A route with waypoints counts as moved even if it leads back to the troop's own hex. Without
    // one, the order hex is compared with the hex in the troop's record.
    if (rules_->waypointCount() > 0)
        return true;
    const TroopRecord& t = Troop(doc_, rules_->actingSide(), rules_->actingTroop());
    return t.col != m_col.load() || t.row != m_row.load();
}

bool KVORMapWin::hasTreaty(int a, int b)
{
    if (a < 0 || a > 7 || b < 0 || b > 7)
        return false;
    // Bit b of side a's mask: a mask of 0x24 has bits 2 and 5 set, a treaty with sides 2 and 5.
    // Side b's own mask is not read.
    return (doc_.sides().getSide(a).treatyMask >> b) & 1;
}

bool KVORMapWin::isFriendlyOrTreaty(int side)
{
    const int acting = rules_->actingSide();
    return IsFriendly(doc_, acting, side) || hasTreaty(acting, side);
}

const char* KVORMapWin::sideName(int side)
{
    // An empty name rather than null, so the result can go straight into a %s. For a valid side
    // the pointer leads into the side's record and must not outlive it.
    if (side < 0 || side > 7)
        return "";
    return doc_.sides().getSide(side).name.data();
}

// --- Initialisation ---

void KVORMapWin::initialize()
{
    m_ordering = 0;
    m_state = kOrderIdle;
    if (KVORMainWindow* w = GetAppMainWin())
        w->resetMapDisplay(0);
    m_savedWidth = MapWidth(doc_);
    m_savedHeight = MapHeight(doc_);
    // One word for each hex, all zero: a map of 40 by 30 gets 1200. The size is kept beside it in
    // m_savedWidth and m_savedHeight.
    m_savedMarks.assign(size_t(m_savedWidth) * size_t(m_savedHeight), 0);
    // Signalled last, so the waiting thread finds the state reset and the saved marks sized.
    if (zqCEvent* ev = startEventSlot.exchange(nullptr))
        ev->signal();
}

// --- Clicks ---

void KVORMapWin::onHexClick(int col, int row)
{
    const int side = rules_->phaseSide();
    // The range is tested first, so that IsHumanSide is not asked about a side above 7.
    if (side > 7 || !IsHumanSide(doc_, side) || rules_->hasEndRequest())
        return;
    if (!IsInsideMap(doc_, col, row))
        return;
    const int phase = rules_->phase();
    // In production a click counts only while the turn thread waits. In the command phase it is
    // passed on regardless, and onOrderClick tests the waiting itself when no order is open.
    if (phase == turnphase::PRODUCTION && rules_->isWaitingForUi())
        onPlacementClick(col, row);
    else if (phase == turnphase::COMMANDS)
        onOrderClick(col, row);
}

void KVORMapWin::onPlacementClick(int col, int row)
{
    // An order already under way takes the click first, so its destination can be chosen or
    // confirmed during production too.
    if (m_ordering && (m_state == kOrderStarted || m_state == kOrderDestinationChosen)) {
        onOrderClick(col, row);
        return;
    }
    // With no layer free for placement in the low 16 bits, the screen is not asked at all.
    if ((rules_->placeableLayerMask(col, row, rules_->phaseSide()) & 0xFFFF) == 0)
        return;
    int placed = 0;
    request(PlaceAnswer{col, row}, placed);
    // The game may have ended while the player was choosing, so this is tested again after the
    // answer.
    if (placed != 1 || !rules_->isGameRunning())
        return;
    // With the option on, redrawing the clicked hex is enough. Otherwise the troop layers are
    // rebuilt and every hex of the map is marked for redrawing.
    if (RuleOption(doc_, kOption17Stowing))
        MarkHexDirty(doc_, col, row);
    else {
        rules_->refreshTroopLayers();
        markAllHexesDirtyForPlacement();
    }
    if (KVORMainWindow* w = GetAppMainWin())
        w->refreshAll(nullptr, 1, false);
    refresh();
}

void KVORMapWin::markAllHexesDirtyForPlacement()
{
    for (int r = 0; r < MapHeight(doc_); ++r)
        for (int c = 0; c < MapWidth(doc_); ++c)
            MarkHexDirty(doc_, c, r);
}

void KVORMapWin::startOrder(int side, int index, int col, int row)
{
    // Resets what the last order left behind. m_col and m_row are the order's current hex, which
    // moved() compares with the troop's own, and the state is in place before the panel and the
    // rules hear of the troop.
    m_ordering = 1;
    m_moveFirst = 0;
    rules_->orderActive = 1;
    m_state = kOrderStarted;
    m_col = col;
    m_row = row;
    PostScreenAnswer(CommandPanelAnswer{0, 0});
    rules_->selectCommandTroop(side, index);
}

namespace {
// The screen's letter while its cursor is on the resupply item (item 6):
// 100 + 6, which reads as the strengthen command.
constexpr int kResupplyItemLetter = CMD_STRENGTHEN;

// The state an order click takes from the screen's current code.
int StateOfCode(int code, int current)
{
    // Commands that go on to a route or a target click start in kOrderStarted; those that act
    // where the click falls take kOrderNoTarget. A code in neither group leaves the state as it
    // was.
    switch (code) {
    case CMD_MOVE:
    case CMD_ATTACK:
    case CMD_CHANGE_ARMAMENT:
    case CMD_DESTROY:
    case CMD_SELF_DESTRUCT:
    case CMD_REPAIR:
    case CMD_STRENGTHEN:
    case CMD_MERGE:
    case CMD_BUILD_BRIDGE:
    case CMD_JAMMING:
    case CMD_BOARD:
    case CMD_AIR_DROP:
    case CMD_REMOVE_MINES:
        return kOrderStarted;
    case CMD_OCCUPY:
    case CMD_STOW:
    case CMD_TRANSFORM:
    case CMD_BUILD_PILLBOX:
    case CMD_BUILD_ROAD:
    case CMD_DISBAND:
    case CMD_STAND:
        return kOrderNoTarget;
    default:
        return current;
    }
}
} // namespace

bool KVORMapWin::isTargetMarked(int col, int row)
{
    // One bit of TARGET_MARKS is enough; the hex may carry other marks as well.
    return HexMarkWord(doc_, col, row) & TARGET_MARKS;
}

void KVORMapWin::repairOrStrengthen(int col, int row)
{
    // The facility at the hex: a pillbox (land kind 7) or makeshift bridge
    // (10), or for kinds 12 and above the base there.
    bool below = false;
    const int kind = LandKind(doc_, HexLandId(doc_, col, row));
    const int b = HexBaseNo(doc_, col, row);
    // Base numbers on the map count from 1, with 0 for no base, hence the b - 1 below.
    if (kind >= 12 && b > 0) {
        const BaseRecord& base = Base(doc_, b - 1);
        // With a landValue1 of 10, a count of 6 leads to a repair and a count of 10 to
        // strengthening.
        below = base.count < Land(doc_, base.land).landValue1;
    } else if (kind == 7 || kind == 10) {
        below = rules_->facilityBelowFull(col, row);
    }
    // Whatever is not below its full value is strengthened, which includes a hex with none of
    // these facilities. The hex goes packed in the first argument.
    executeCommand(below ? CMD_REPAIR : CMD_STRENGTHEN, int(PackHex(col, row)), 0);
}

void KVORMapWin::onOrderClick(int col, int row)
{
    // Read once, so the whole click is judged by one code even if the screen's cursor moves on
    // meanwhile.
    const int code = screen_.currentCode();
    if (!m_ordering) {
        if (!rules_->isWaitingForUi())
            return;
        // Each new order asks afresh about treaty borders.
        m_crossedSides = 0;
        int a = 0, b = 0;
        // True means one clear pick, left in a and b; the value 200 stands for a base and starts
        // no order. False can still mean that an order has begun, because a choice in the popup is
        // carried out inside pickTroopAt.
        if (pickTroopAt(col, row, a, b) && a != 200) {
            inputPhase(cmdresult::TROOP, 0);
            startOrder(a, b, col, row);
            m_replaying = 0;
            m_choice = 1;
        }
        return;
    }
    // While the serving hexes of a resupply are shown, the letter of the
    // resupply item (106) keeps that choice.
    if (m_state != kOrderDestinationChosen && code > 99 &&
        !(m_state == kOrderResupplyHexes && code == kResupplyItemLetter))
        m_state = StateOfCode(code, m_state);
    // Read before the switch, as several cases clear the target marks.
    const bool marked = isTargetMarked(col, row);
    const uint32_t hex = PackHex(col, row);
    switch (m_state.load()) {
    case kOrderDestinationChosen:
        // The second click on the chosen hex runs the move. A click on another hex does nothing
        // here.
        if (col == m_col && row == m_row && rules_->canTroopStayAt(col, row) && rules_->isGameRunning())
            executeCommand(CMD_MOVE, 0, 0);
        return;
    case kOrderFireTargets:
        if (marked)
            confirmFire(col, row);
        return;
    case kOrderDestroyTargets:
        if (marked)
            chooseDestroyWeapon(col, row);
        return;
    case kOrderRepairTargets:
        if (marked)
            repairOrStrengthen(col, row);
        return;
    case kOrderResupplyHexes:
        if (marked)
            executeCommand(CMD_RESUPPLY, 1, int(hex));
        return;
    case kOrderSupplyHex:
        if (marked) {
            const HexPos from{m_col.load(), m_row.load()};
            // The armament choice opens only when the hex yields exactly one supply source.
            std::vector<uint32_t> src = rules_->listSupplySources(from, {col, row}, moved());
            if (src.size() == 1)
                chooseArmament(LowHalf(src[0]), HighHalf(src[0]));
        }
        return;
    case kOrderAirDropHexes:
        if (marked) {
            m_moveFirst = 1;
            // The hex the order stood on is kept before the drop hex replaces it below.
            m_savedCol = m_col;
            m_savedRow = m_row;
            clearHexMarks(doc_, TARGET_MARKS);
            rules_->appendRouteHex(col, row);
            m_col = col;
            m_row = row;
            m_state = kOrderAirDropChosen;
            // Posted, not called: the attack is prepared again after this click has ended, when
            // the drop hex is already the order hex and the new state is set.
            postMessage(MW_WEAPON_CHOICE, weaponchoice::ATTACK, 0);
        }
        return;
    case kOrderAirDropChosen:
        if (col == m_col && row == m_row && rules_->isGameRunning())
            executeCommand(CMD_MOVE, 0, 0);
        return;
    case kOrderNoTarget:
        // The clicked hex becomes the order hex before the post, since the command is prepared
        // from the queue later.
        m_col = col;
        m_row = row;
        taggedPost(MW_PREPARE, uint32_t(code), 13);
        return;
    case kOrderStarted:
        break;
    default:
        return;
    }

    // State 10.
    if (code == CMD_REMOVE_MINES && marked) {
        executeCommand(CMD_REMOVE_MINES, int(hex), 0);
    } else if (code == CMD_ATTACK && marked) {
        int a = 0, b = 0;
        // True only for a single target. With several, the popup's choice has already been carried
        // out inside pickTargetAt, so nothing more is done here.
        if (pickTargetAt(col, row, a, b)) {
            // Cleared before the forecast, so that a closed forecast stays declined.
            m_declined = 0;
            attackWithForecast(a, b);
        }
    } else if (code == CMD_SELF_DESTRUCT && marked) {
        std::vector<uint32_t> t = rules_->listSelfDestructTargets({m_col.load(), m_row.load()}, false);
        if (t.size() == 1)
            attackSelfDestruct(LowHalf(t[0]), HighHalf(t[0]));
    } else if (HexMarkWord(doc_, col, row) & 0x000B) {
        onDestination(col, row, code);
    } else if (code == CMD_MERGE && marked) {
        TroopRef other;
        const WeaponInfo_t* w = TroopWeapon(doc_, rules_->actingSide(), rules_->actingTroop());
        // The partner is looked for in the layer of the acting troop's own weapon; a troop in
        // another layer of the hex is not offered.
        if (w && HexTroop(doc_, col, row, w->GetLayer(), other)) {
            MergeRequest rec{int16_t(rules_->actingSide()), int16_t(rules_->actingTroop()), other.side,
                             other.index};
            int answer = 0;
            request(MergeDialogAnswer{&rec}, answer);
            if (answer != 0) {
                // Set before the post, because the execute order carries only the code and reads
                // the troop and the hex from these two fields.
                m_pendingTroop = answer;
                m_pendingHex = int(hex);
                taggedPost(MW_EXECUTE, CMD_MERGE, 16);
            }
        }
    } else if (code == CMD_BUILD_BRIDGE && marked) {
        // A bridge takes two clicks. The first finds possible ends, stores its hex in m_bridgeCol
        // and m_bridgeRow and marks the ends. On the second, StateOfCode has turned
        // kOrderBridgeEnds back into kOrderStarted, and a hex with no further ends is taken as the
        // far end from the stored one.
        std::vector<HexPos> ends = rules_->listBridgeEnds({m_col.load(), m_row.load()}, {col, row});
        if (ends.empty()) {
            executeCommand(CMD_BUILD_BRIDGE, int(PackHex(m_bridgeCol, m_bridgeRow)), int(hex));
        } else {
            m_state = kOrderBridgeEnds;
            m_bridgeCol = col;
            m_bridgeRow = row;
            clearHexMarks(doc_, TARGET_MARKS);
            for (HexPos p : ends)
                setHexMarks(doc_, p.col, p.row, 0x0800);
            refresh();
        }
    } else if (code == CMD_DESTROY) {
        chooseDestroyWeapon(col, row);
    } else if (code == CMD_JAMMING) {
        executeCommand(CMD_JAMMING, 0, 0);
    } else if ((code == CMD_REPAIR || code == CMD_STRENGTHEN) && marked) {
        repairOrStrengthen(col, row);
    }
}

void KVORMapWin::onDestination(int col, int row, int code)
{
    // Kept for a refusal at a border, as the order hex is changed before the question is put.
    const int oldCol = m_col, oldRow = m_row;
    m_col = col;
    m_row = row;
    std::vector<HexPos> leg;
    rules_->copyRouteToHex(col, row, leg);
    // Border check: one question per treaty side in an order.
    for (size_t i = 0; i + 1 < leg.size(); ++i) {
        // A result outside 0 to 7 means no treaty border between these two hexes. A side whose bit
        // is already set was accepted earlier in this order: accepting side 3 sets 0x0008 and
        // silences later crossings.
        const int s = rules_->treatyBorderSide(leg[i], leg[i + 1]);
        if (s < 0 || s > 7 || (m_crossedSides >> s) & 1)
            continue;
        char text[256];
        const std::string fmt =
            ConvertTextLossy(TextCode::Cp932, TextCode::Utf8,
                             "%s との国境を越えます。\n不戦協定が破棄されますが、よろしいですか？");
        std::snprintf(text, sizeof text, fmt.c_str(), sideName(s));
        // Type 4 is the yes/no box and 7 its No. Sides accepted earlier on the same leg keep their
        // bits when a later one is refused.
        if (messageBox(text, "確認", 4) == 7) {
            // Refused: the route and the order hex stay as they were.
            m_col = oldCol;
            m_row = oldRow;
            return;
        }
        m_crossedSides = uint16_t(m_crossedSides | (1 << s));
    }
    const int acting = rules_->actingSide(), troop = rules_->actingTroop();
    const bool noWaypoint = rules_->waypointCount() == 0;
    // Clicking the last point of the route again confirms it; any other hex adds a waypoint. The
    // point is read before addWaypoint changes the route.
    const HexPos last = rules_->lastPoint();
    const bool confirming = last.col == col && last.row == row;
    if (noWaypoint && rules_->hasAutoOrder(acting, troop)) {
        rules_->clearAutoRouteMarks();
        if (confirming)
            refresh();
    }
    auto again101 = [&] {
        // The weapon slot and the state are carried across prepareCommand, so preparing the attack
        // from the new hex leaves the player's weapon and the stage of the order alone.
        const int slot = m_weaponSlot, state = m_state;
        m_replaying = 1;
        prepareCommand(CMD_ATTACK);
        m_weaponSlot = slot;
        m_state = state;
    };
    if (confirming) {
        m_col = col;
        m_row = row;
        if (code == CMD_ATTACK) {
            clearHexMarks(doc_, TARGET_MARKS);
            again101();
        }
        m_state = kOrderDestinationChosen;
        // Takes away the movement marks tested in onOrderClick (0x000B) together with 0x0200, so
        // no further destination can be picked.
        clearHexMarks(doc_, 0x020B);
        refresh();
    } else {
        rules_->addWaypoint(col, row);
        if (code == CMD_ATTACK)
            again101();
    }
    m_replaying = 0;
    // Runs for a new waypoint and for a confirmed one, and may replace the state set above: an
    // attack ends in kOrderAttackTargets either way. Codes outside the range in the default keep
    // kOrderDestinationChosen, so the next click on the hex runs the move.
    switch (code) {
    case CMD_CHANGE_ARMAMENT:
        m_state = kOrderSupplyHex;
        screen_.closeForecast();
        taggedPost(MW_PREPARE, uint32_t(code), 13);
        break;
    case CMD_SELF_DESTRUCT:
        // Prepared from the new hex first, then handled like the attack: the forecast closes and
        // the targets are awaited.
        prepareCommand(CMD_SELF_DESTRUCT);
        [[fallthrough]];
    case CMD_ATTACK:
        screen_.closeForecast();
        m_state = kOrderAttackTargets;
        break;
    case CMD_OCCUPY:
    case CMD_STOW:
    case CMD_TRANSFORM:
    case CMD_BUILD_PILLBOX:
    case CMD_BUILD_ROAD:
        break;
    case CMD_AIR_DROP:
        prepareCommand(CMD_AIR_DROP);
        break;
    default:
        if (code >= CMD_ATTACK && code <= CMD_REMOVE_MINES) {
            screen_.closeForecast();
            taggedPost(MW_PREPARE, uint32_t(code), 13);
        }
        break;
    }
}

// --- Picks ---

bool KVORMapWin::canPickTroop(int side, int index)
{
    const TroopRecord& t = Troop(doc_, side, index);
    // A carried troop that cannot act by itself may still be picked if it has not acted and
    // another service provider is there for it.
    return rules_->canTroopAct(side, index) ||
           (t.IsCarried() && !t.HasActed() && rules_->hasOtherServiceProvider(side, index));
}

bool KVORMapWin::pickTroopAt(int col, int row, int& a, int& b)
{
    // Returns true when one troop or base is picked outright, in a and b. On false the click has
    // been dealt with here, by an input phase or by onCandidateChosen, and the caller has nothing
    // left to do.
    const int phaseSide = rules_->phaseSide();
    int selSide = -1, selIndex = -1;
    // A troop selected on the screen that has not acted is taken before the clicked hex is looked
    // at.
    if (screen_.selectedTroop(selSide, selIndex) && selSide >= 0 && selSide < 8 &&
        selIndex < TroopCount(doc_, selSide) && Troop(doc_, selSide, selIndex).IsValid() &&
        !Troop(doc_, selSide, selIndex).HasActed()) {
        a = selSide;
        b = selIndex;
        return true;
    }
    // The list names the troops standing on the hex and housed in its base;
    // the stack popup shows what each carries one level below it. A carried
    // troop still counts as a candidate of its own, so a loaded carrier
    // alone on its hex asks the popup rather than being picked outright.
    std::vector<uint32_t> list;
    // Counted apart from the list, since carried troops add to it without an entry: a carrier with
    // two loads gives one entry but three candidates, and so opens the popup.
    size_t candidates = 0;
    bool leader = false, baseOccupant = false;
    auto addTroop = [&](int side, int index) {
        list.push_back(PackHalves(side, index));
        ++candidates;
        const TroopRecord& t = Troop(doc_, side, index);
        // Troops of another side are listed, but their cargo is not counted and they cannot set
        // the leader flag.
        if (side != phaseSide)
            return;
        for (int e = 0; e < 8; ++e) {
            int cargoSide = side;
            if (t.GetCargoEntry(e, cargoSide) > 0)
                ++candidates;
        }
        if (t.HasCharacter() && t.HasActed() && rules_->isLeader(side, index))
            leader = true;
    };
    const int b1 = HexBaseNo(doc_, col, row);
    if (b1 > 0) {
        const BaseRecord& base = Base(doc_, b1 - 1);
        // Owners and occupants' sides are stored from 1, with 0 for none. Occupants are listed
        // only when the base belongs to a side friendly to the one in phase.
        if (base.owner1 > 0 && IsFriendly(doc_, base.owner1 - 1, phaseSide))
            for (const BaseOccupant& o : base.occupants)
                if (o.side1 > 0) {
                    addTroop(o.side1 - 1, o.index);
                    baseOccupant = true;
                }
        if (base.owner1 == phaseSide + 1 && !base.IsDestroyed() && rules_->baseHasProduction(b1 - 1)) {
            // The base itself is an entry with 200 in place of a side and its index from 0.
            list.push_back(PackHalves(200, b1 - 1));
            ++candidates;
        }
    }
    TroopRef onHex[6];
    const int n = HexTroops(doc_, col, row, onHex);
    const int view = ViewSide(doc_);
    for (int i = 0; i < n && i < 6; ++i) {
        // The code on the hex is reduced to a side for the friendship test only; the visibility
        // test and the list use it as stored.
        const int s = SideOfCode(onHex[i].side);
        // A troop that is not friendly appears only if the viewing side can see it, so the popup
        // does not give away hidden ones.
        if (IsFriendly(doc_, s, phaseSide) ||
            (view >= 0 && view < 8 && IsTroopVisibleToSide(doc_, view, onHex[i].side, onHex[i].index)))
            addTroop(onHex[i].side, onHex[i].index);
    }
    bool capital = false;
    if (b1 > 0) {
        const BaseRecord& base = Base(doc_, b1 - 1);
        if (base.land == 31) {
            if (doc_.turn().isStory())
                capital = base.owner1 == phaseSide + 1;
            else
                capital =
                    base.owner1 > 0 && IsHumanSide(doc_, base.owner1 - 1) && phaseSide == rules_->route();
        }
    }
    const bool special = capital || leader;
    if (list.empty()) {
        // An empty hex list can still lead to production, if the base or leader found above allows
        // it and the phase is production.
        inputPhase(special && rules_->phase() == turnphase::PRODUCTION ? cmdresult::PRODUCTION : cmdresult::NOTHING, 0);
        return false;
    }
    if (candidates == 1 && !special && !baseOccupant) {
        const int side = LowHalf(list[0]), index = HighHalf(list[0]);
        // A lone troop that may not be picked ends in NOTHING; no popup opens for it.
        if (side == 200 || (side == phaseSide && canPickTroop(side, index))) {
            a = side;
            b = index;
            return true;
        }
        inputPhase(cmdresult::NOTHING, 0);
        return false;
    }
    if (candidates == 1 && leader) {
        inputPhase(cmdresult::PRODUCTION, 1);
        return false;
    }
    m_pickMode = 0;
    const uint8_t popups = rules_->popupAllowed.exchange(0);
    const uint32_t answer = askList(list, 0, capital ? 23 : 27);
    const int low = LowHalf(answer), high = HighHalf(answer);
    // Tested before the plain cancel, as it shares the low half 8: on a special hex, -1 and -2
    // open production, with flag 1 for -2.
    if (low == 8 && (high == -1 || high == -2) && special)
        inputPhase(cmdresult::PRODUCTION, high == -2 ? 1 : 0);
    else if (low == 8)
        inputPhase(cmdresult::NOTHING, 0);
    else
        onCandidateChosen(low, high);
    // Restored after the choice has been carried out, so popups stay held back while
    // onCandidateChosen runs.
    rules_->popupAllowed = popups;
    return false;
}

bool KVORMapWin::pickTargetAt(int col, int row, int& a, int& b)
{
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    const HexPos from{m_col.load(), m_row.load()};
    const bool mv = moved();
    std::vector<uint32_t> list;
    // Row in the high byte, column in the low one: column 12, row 5 gives 5 * 256 + 12 = 1292.
    // onCandidateChosen takes it apart again.
    const uint32_t packedHex = uint32_t((row << 8) | (col & 0xFF));
    if (RuleOption(doc_, kOption47IndirectAtPoints)) {
        const int range = GetMaxRangeAgainstLayer(doc_, side, troop, 3);
        const int d = HexGridDistance(from.row, from.col, row, col);
        // The hex itself becomes a target, under 250 in place of a side, from distance 2 up to the
        // range: a range of 4 allows 2, 3 and 4.
        if (range > 1 && isHexOpenToSide(doc_, side, col, row, false) && d > 1 && d <= range)
            list.push_back(PackHalves(250, int(packedHex)));
    }
    std::vector<TroopRef> onHex;
    ListHexTroops(doc_, col, row, onHex);
    for (const TroopRef& t : onHex)
        if (rules_->canAttackFrom(from, t.side, t.index, mv, -1))
            list.push_back(PackHalves(t.side, t.index));
    if (list.size() == 1) {
        a = LowHalf(list[0]);
        b = HighHalf(list[0]);
        return true;
    }
    if (list.empty())
        return false;
    m_pickMode = 3;
    const int first = LowHalf(list[0]);
    // The leading 0x8000 entry goes in after the count has been tested, so it cannot pass for a
    // target. The first real entry is read beforehand, as the insert moves it.
    list.insert(list.begin(), PackHalves(0x8000, first == 200 || first == 201 ? 1 : 2));
    const uint8_t popups = rules_->popupAllowed.exchange(0);
    const uint32_t answer = askList(list, 3, 27);
    const int low = LowHalf(answer), high = HighHalf(answer);
    // These two answers aim at the hex itself instead of one of the listed troops.
    if (low == 8 && (high == -1 || high == -2)) {
        m_declined = 0;
        onCandidateChosen(250, int(packedHex));
    } else if (low == 8) {
        inputPhase(cmdresult::DECLINED, 0);
    } else {
        m_declined = 0;
        onCandidateChosen(low, high);
    }
    rules_->popupAllowed = popups;
    // The choice has been carried out or declined above, so the caller must not attack again.
    return false;
}

void KVORMapWin::onCandidateChosen(int a, int b)
{
    // m_pickMode is set by whoever opened the list and decides what a and b mean here, so it must
    // be set before the question is asked.
    switch (m_pickMode) {
    case 0: {
        const int phaseSide = rules_->phaseSide();
        // The troop is checked again, as the document was free to change while the popup was open.
        if (a != 200 && a < 100 && a == phaseSide && canPickTroop(a, b)) {
            const TroopRecord& t = Troop(doc_, a, b);
            startOrder(a, b, t.col, t.row);
            inputPhase(cmdresult::TROOP, 1);
        } else {
            inputPhase(cmdresult::NOTHING, 0);
        }
        break;
    }
    case 2:
        executeCommand(CMD_BOARD, a, b);
        break;
    case 3:
        if (m_state == kOrderFireTargets)
            confirmFire(a == 250 ? (b & 0xFF) : Troop(doc_, a, b).col,
                        a == 250 ? (b >> 8) & 0xFF : Troop(doc_, a, b).row);
        else
            attackWithForecast(a, b);
        break;
    default:
        break;
    }
}

} // namespace ov::rules
