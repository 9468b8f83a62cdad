// The engine framework (threads, windows, files, random helpers), the engine
// main window's requests, rule options and the document lists.
#include "model/corps_record.h"
#include "model/zq_thread.h"
#include "harness/rules/document_lists.h"
#include "rules/framework/engine_window.h"
#include "rules/framework/option_rules.h"
#include "rules_fixtures.h"
#include "system/p_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ov::rules;
using namespace ov::model;
using namespace ov::system;

namespace {

// A thread body that runs until it is asked to stop. The optional counter goes up in the
// constructor and down in the destructor, so a test can see that an object was deleted even when
// it no longer holds a valid pointer to it.
class Worker : public zqCThread
{
public:
    explicit Worker(std::atomic<int>* alive = nullptr) : alive_(alive)
    {
        if (alive_)
            ++*alive_;
    }
    ~Worker() override
    {
        // Has to happen in this destructor and not be left to the base class: run() uses loops,
        // which is gone once the Worker part is destroyed. The counter drops only after the join,
        // so 0 also means that the body has ended.
        stopAndJoin();
        if (alive_)
            --*alive_;
    }
    std::atomic<int> loops{0};
    void run() override
    {
        // Polls the request about once a millisecond. A body that did not look at it would leave
        // stopAndJoin waiting without end.
        while (!stopRequest.load()) {
            ++loops;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    std::atomic<int>* alive_;
};

TEST(Framework, ThreadStopsJoinsAndDetaches)
{
    Worker never;
    EXPECT_TRUE(never.stop(0)); // never started: true at once, no stop request
    EXPECT_FALSE(never.isStopRequested());

    auto w = std::make_unique<Worker>();
    ASSERT_TRUE(w->start("worker", 116));
    // Waits for the first loop, so that stop() meets a body that is really running and not a
    // thread still starting.
    while (w->loops.load() == 0)
        std::this_thread::yield();
    EXPECT_TRUE(w->stop(1000));
    EXPECT_TRUE(w->isFinished());
    w.reset(); // joins

    // Deleted while the body still runs: the destructor stops and joins first.
    auto busy = std::make_unique<Worker>();
    busy->start("busy", 117);
    busy.reset();

    // Detached: the object deletes itself when the body ends.
    std::atomic<int> alive{0};
    // A plain pointer on purpose: after detach() the object deletes itself, and a smart pointer
    // would delete it a second time. It must not be touched after that call.
    auto* d = new Worker(&alive);
    d->start("detached", 117);
    d->detach();
    // Nothing here calls stop(), and the body ends only on a stop request, so detach() has to
    // bring one about. The wait is limited to 2000 sleeps of 1 ms, so a failure shows up as a
    // failed check and not as a hanging test.
    for (int i = 0; i < 2000 && alive.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(alive.load(), 0);
    auto* never2 = new Worker(&alive);
    never2->detach(); // never started: deleted at once
    EXPECT_EQ(alive.load(), 0);
}

// Shows which handler windowProc picks. onCommand returns 1 for handled and leaves 7 in the
// message as the result; onMessage counts its calls and returns 0.
class Probe : public zqCWin
{
public:
    Probe() : zqCWin("probe") {}
    int id = -1, code = -1, other = 0;
    int onCommand(zqCMessage& r, int i, int c) override
    {
        id = i, code = c, r.result = 7;
        return 1;
    }
    int onMessage(zqCMessage&) override { return ++other, 0; }
};

TEST(Framework, WindowsFilesAndRandomHelpers)
{
    std::string longName(100, 'x');
    zqCWin named(longName.c_str());
    // A name of 100 characters is cut to 63.
    EXPECT_EQ(std::string(named.name()), std::string(63, 'x'));
    Probe p;
    // A command packs two numbers into one parameter: the low 16 bits are the id, 5, and the high
    // 16 bits the code, 2.
    zqCMessage command(WM_COMMAND_CODE, (2u << 16) | 5u, 0);
    EXPECT_EQ(p.windowProc(command), 7);
    EXPECT_EQ(p.id, 5);
    EXPECT_EQ(p.code, 2);
    zqCMessage other(1234, 0, 0);
    EXPECT_EQ(p.windowProc(other), 0);
    EXPECT_EQ(ForwardToMainWindow(0, ov::MSG_STOP_GAME, 0, 0), 0); // no engine window

    // Both bounds belong to the range, so equal bounds leave a single possible value.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(RandomBetween(5, 5), 5);
    for (int i = 0; i < 200; ++i) {
        int r = RandomBetween(0, 65534);
        EXPECT_TRUE(r >= 0 && r <= 65534);
    }

    ov::model::test::TempDataRoot root;
    // Ten bytes: the length 3 as four bytes, lowest first, then six letters. The explicit size is
    // needed because the text contains zero bytes, at which the string would otherwise end.
    root.Write("DATA/X.BIN", std::string("\x03\0\0\0abcdef", 10));
    zqCFile f("DATA/X.BIN", 0);
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(f.size(), 10);
    std::string s;
    // The result counts the bytes consumed, 4 for the length and 3 for the text, and leaves the
    // position at "def".
    EXPECT_EQ(f.readString(s), 7);
    EXPECT_EQ(s, "abc");
    char buf[8];
    // Only 3 bytes remain, and a request for 8 gets none of them instead of a short read. The next
    // read of 3 succeeds because the position has not moved.
    EXPECT_EQ(f.read(buf, 8), 0); // past the end: nothing, position kept
    EXPECT_EQ(f.read(buf, 3), 3);
    EXPECT_EQ(f.seek(0, 5), 0);
    zqCFile writing("DATA/X.BIN", 1);
    EXPECT_FALSE(writing.isOpen());
    EXPECT_EQ(writing.read(buf, 1), 0);
    // Code 3 has a text of its own about a failed seek, while 9 gets the general file error text.
    EXPECT_STREQ(zqCError::fileErrorText(3), "ファイルのシークに失敗しました");
    EXPECT_STREQ(zqCError::fileErrorText(9), "ファイルエラーが発生しました");
}

// The application window of the tests: records what the engine window sends.
std::vector<std::pair<UINT, uint64_t>> g_seen;
// Keeps the message number and wParam only, so what travels in lParam is not checked by these
// tests.
LRESULT Record(int, UINT msg, WPARAM w, LPARAM)
{
    g_seen.push_back({msg, uint64_t(w)});
    return 0;
}

class Sub : public KVORSubWindow
{
public:
    bool isStopRequested() const override { return stop; }
    void refreshScreen(zqCEvent* e) override
    {
        ++refreshes;
        // The event is optional. When there is one it must be signalled, since the caller may be
        // waiting on it.
        if (e)
            e->signal();
    }
    bool stop = false;
    int refreshes = 0;
};

TEST(Framework, MainWindowNoticesAndWaits)
{
    p_message_init();
    App.appWindow = p_create_window(Record);
    KVORMainWindow win;
    App.m_mainwin = &win;
    g_seen.clear();
    win.notifyMapEffect(ov::rules::AttackNote{{1, 2}, {3, 4}}); // no sub-window: nothing
    EXPECT_TRUE(g_seen.empty());
    zqCEvent level;
    // With no sub-window there is nobody to show the change, so the event is signalled right away
    // and a waiting caller is not held up.
    win.showLevelChange(1, 1, &level);
    EXPECT_EQ(level.wait(0), 0); // signalled at once
    Sub sub;
    win.setSubWindow(&sub);
    win.notifyMapEffect(ov::rules::AttackNote{{1, 2}, {3, 4}});
    win.showHex(7, 9);
    ASSERT_EQ(g_seen.size(), 2u);
    // The column is in the low half and the row in the high half: {1, 2} becomes 2 x 65536 + 1. Of
    // the two hexes in the note, the first is the one found in wParam.
    EXPECT_EQ(g_seen[0], std::make_pair(UINT(ov::MSG_ATTACK), uint64_t(2u << 16 | 1u)));
    EXPECT_EQ(g_seen[1], std::make_pair(UINT(ov::MSG_SHOW_HEX), uint64_t(9u << 16 | 7u)));

    zqCEvent answered;
    answered.setAnswer(3);
    answered.signal();
    // The event is signalled before the wait begins, and the answer set earlier is still there
    // afterwards.
    EXPECT_TRUE(win.waitFor(answered, WaitKind::Polled));
    EXPECT_EQ(answered.answer(), 3);
    win.setSubWindow(nullptr);
    zqCEvent never;
    // With no sub-window this kind of wait ends by itself and reports false, where the plain
    // polled wait would go on.
    EXPECT_FALSE(win.waitFor(never, WaitKind::PolledGiveUp));
    zqCEvent refreshed;
    win.setSubWindow(&sub);
    win.notifySubWindow(&refreshed);
    EXPECT_EQ(sub.refreshes, 1);
    EXPECT_EQ(refreshed.wait(0), 0);
    // win and sub are locals, so the pointers to them are taken back before they go out of scope;
    // the global App would otherwise keep the address of a dead window.
    win.setSubWindow(nullptr);
    App.m_mainwin = nullptr;
    p_destroy_window(App.appWindow);
    App.appWindow = 0;
}

// Waits that would poll for ever (no sub-window) or block for ever end once
// the game is stopping, leaving the answer as it stands.
TEST(Framework, WaitsEndWhenTheGameStops)
{
    KVORMainWindow win;
    std::atomic<bool> stopping{false};
    win.setStopQuery([&] { return stopping.load(); });
    // Each kind waits in its own way, so each has to notice the stop by itself. The flag is
    // lowered again at the start of every pass.
    for (WaitKind kind : {WaitKind::Polled, WaitKind::Blocking, WaitKind::Slices34}) {
        stopping = false;
        zqCEvent never;
        never.setAnswer(7);
        std::thread stopper([&] {
            // The delay gives waitFor time to be waiting already when the flag goes up.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stopping = true;
        });
        EXPECT_FALSE(win.waitFor(never, kind)) << int(kind);
        stopper.join();
        EXPECT_EQ(never.answer(), 7);
    }
    // An answer already given is still taken while stopping.
    zqCEvent answered;
    // The flag is still up from the last pass, so a signalled event must win over the stop.
    answered.setAnswer(2);
    answered.signal();
    EXPECT_TRUE(win.waitFor(answered, WaitKind::Polled));
    win.setStopQuery(nullptr);
}

TEST(RuleOptions, OverriddenAndRawReads)
{
    auto doc = ov::rules::test::BareDocument(2, 2);
    for (int n : {8, 26, 48}) {
        doc->turn().setRuleOption(n, 1);
        // These three options always read as 0 through the normal getter, while the raw one
        // returns what was stored.
        EXPECT_EQ(doc->turn().getRuleOption(n), 0) << n;
        EXPECT_EQ(doc->turn().getRuleOptionRaw(n), 1) << n;
    }
    struct Case
    {
        int option39, burn;
    };
    // For a cost of 10, value 0 burns half of it, 2 burns nothing and 3 the whole. An unknown
    // value such as 200 is treated like 3.
    for (Case c : {Case{0, 5}, Case{1, 2}, Case{2, 0}, Case{3, 10}, Case{200, 10}}) {
        doc->turn().setRuleOption(ov::model::kOption39MinimumMoveCost, c.option39);
        EXPECT_EQ(MinimumFuelBurn(*doc, 10), c.burn) << c.option39;
    }
    doc->turn().setRuleOption(ov::model::kOption2ProductionDistance, 2);
    EXPECT_FALSE(ProductionNeedsCapitalNearby(*doc));
    doc->turn().setRuleOption(ov::model::kOption2ProductionDistance, 1);
    EXPECT_TRUE(ProductionNeedsCapitalNearby(*doc));
    setRuleClassNumber(*doc, 2);
    // The rule class number is kept in place 0 of the option array.
    EXPECT_EQ(doc->turn().ruleOptions()[0], 2);
    // 51 is the last option with a key; the one after it gives null.
    EXPECT_NE(RuleOptionKey(51), nullptr);
    EXPECT_EQ(RuleOptionKey(52), nullptr);
}

TEST(DocumentLists, GrowthCapacityAndExperienceCap)
{
    RecordList<PillboxRecord> list;
    EXPECT_EQ(list.Capacity(), 8);
    // The ninth record no longer fits into the first 8 places, and the list doubles to 16.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(list.Append(PillboxRecord{i, i, 1, 1}));
    EXPECT_EQ(list.Capacity(), 16);
    EXPECT_EQ(list.At(8).col, 8);
    RecordList<MakeshiftBridgeRecord> bridges;
    bridges.EnsureCapacity(16384);
    // The result is 8 above the request, although 16384 is itself a multiple of 8. Asking again
    // for the same size changes nothing.
    EXPECT_EQ(bridges.Capacity(), 16392);
    bridges.EnsureCapacity(16384);
    EXPECT_EQ(bridges.Capacity(), 16392);
    bridges.Free();
    EXPECT_EQ(bridges.Capacity(), 0);
    // A freed list can be used again and starts over with 8 places.
    bridges.Append({});
    EXPECT_EQ(bridges.Capacity(), 8);

    auto doc = ov::rules::test::BareDocument(2, 2);
    std::vector<int> unlocked;
    doc->services().unlockAchievement = [&](int a) { unlocked.push_back(a); };
    CharacterRecord c;
    setCharacterExperience(*doc, c, 121499);
    EXPECT_EQ(c.experience, 121499u);
    EXPECT_TRUE(unlocked.empty());
    setCharacterExperience(*doc, c, 121500);
    setCharacterExperience(*doc, c, 200000);
    EXPECT_EQ(c.experience, 121500u);
    // Experience stops at 121500, so 200000 is cut back to it. Achievement 8 is reported on each
    // call that reaches the limit, not just the first, so the receiver has to cope with repeats.
    EXPECT_EQ(unlocked, (std::vector<int>{8, 8}));

    EXPECT_EQ(SkillKindCode(0xFFFF), -1);
    EXPECT_EQ(SkillKindCode(3), 6);
    EXPECT_EQ(SkillStepColumn(0), SkillStepColumn(1));
    EXPECT_EQ(SkillStepColumn(5), 4);
    EXPECT_EQ(SkillStepColumn(6), 0);
    EXPECT_EQ(EntryRowColumn(8), 4);
    // The first numbers are equal, so the second ones decide, and they compare as unsigned:
    // 0xFFFFFFFF is the greatest value, not -1. In the next line the first numbers differ and
    // settle it alone.
    EXPECT_TRUE(ScorePairLess({0, 1}, {0, 0xFFFFFFFFu}));
    EXPECT_FALSE(ScorePairGreater({0, 5}, {1, 5}));
}

} // namespace
