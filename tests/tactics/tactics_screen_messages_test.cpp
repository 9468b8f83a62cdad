// The tactical screen's answers to the rules' messages, sent from a worker
// thread (a std::thread of the fixture) as the turn and map command threads
// send them: the result of each message, and every event signalled exactly
// once whether the window that should answer it exists or not.
#include "tac_screen_fixture.h"

#include "app/game_options.h"
#include "model/document_parts.h"
#include "tactics/screen/character_voice.h"
#include "tactics/screen/tac_requests.h"

using namespace ov::app;
using namespace ov::tactics;


namespace {

using ov::model::zqCEvent;
using tactest::TacScreenFixture;

// Where a message carries its event.
enum class At
{
    None,
    A,
    B
};

struct Case
{
    uint32_t message;
    uintptr_t a;
    At event;
    int result;
    int answer;   // the answer word afterwards (the start answer is 7)
    int handedTo; // the child that gets the request, -1 none
    const char* what;
    int requests = 1; // how many requests the child gets
};

const int32_t kSixNegative[6] = {-1, -1, -1, -1, -1, -1};
const int32_t kSpoils[6] = {-1, 3, -1, 5, -1, -1};
ov::rules::BattleForecastRecord Forecast(int attacker, int defender)
{
    ov::rules::BattleForecastRecord r;
    r.half[0].side = r.half[0].sideCode = int16_t(attacker);
    r.half[1].side = r.half[1].sideCode = int16_t(defender);
    return r;
}
const ov::rules::BattleForecastRecord kSides = Forecast(1, 0);
const TacForecastRequest kForecastKind0{&kSides, 0, 0};
const TacForecastRequest kForecastKind1{&kSides, 0, 1};
const TacOccurrenceList kNoOccurrences{};
const uint32_t kHexEntry[] = {(0x0302u << 16) | 250u};
const TacChoiceRequest kHexChoice{kHexEntry, 1, 0, 0};

std::vector<Case> Cases()
{
    return {
        {ov::MSG_ORDER_ENDED, 0, At::A, 1, 7, -1, "thinking window closed, event signalled"},
        {ov::MSG_SUPPLY_DIALOG, 3, At::B, 1, 7, 7, "supply dialog"},
        {ov::MSG_RESUPPLY_DIALOG, 3, At::B, 1, 7, 7, "repair dialog"},
        {ov::REQ_DIALOG_41, 0, At::A, 1, 7, 41, "question dialog 41"},
        {ov::REQ_DIALOG, 13, At::B, 1, 7, 40, "question 13: dialog 40"},
        {ov::REQ_DIALOG, 15, At::B, 1, 7, 40, "question 15: dialog 40 as well"},
        {ov::REQ_DIALOG, 14, At::B, 1, 7, 42, "question 14: dialog 42"},
        {ov::REQ_DIALOG, 16, At::B, 1, 7, 39, "question 16: dialog 39"},
        {ov::REQ_DIALOG, 99, At::B, 1, 1, -1, "other questions answer 1"},
        {ov::MSG_TROOP_LIST, 0, At::B, 1, 7, -1, "pieces refreshed"},
        {ov::REQ_OCCURRENCES, uintptr_t(&kNoOccurrences), At::B, 1, 7, -1, "an empty occurrence list"},
        {ov::REQ_LIST, uintptr_t(&kHexChoice), At::B, 1, 7, 5, "stack popup"},
        {ov::REQ_LIST, 0, At::B, 0, 7, -1, "no choice request"},
        {ov::REQ_FORECAST, 0, At::B, 1, -1, -1, "no forecast request: -1"},
        {ov::REQ_FORECAST, uintptr_t(&kForecastKind0), At::B, 1, 7, 15, "forecast shown"},
        {ov::REQ_FORECAST, uintptr_t(&kForecastKind1), At::B, 1, 7, -1, "display kind 1 is answered at once"},
        {ov::REQ_PLACE, 0x00020003, At::B, 1, 7, -1, "placement: the panel or a warning"},
        {ov::REQ_PLACE, 0xFFFF0003, At::B, 0, 7, -1, "placement without a hex"},
        {ov::REQ_ARMAMENT, 0x00010000, At::B, 1, 7, 11, "weapon change"},
        {ov::REQ_BATTLE_3D, 0, At::B, 1, 7, -1, "no 3D battle request"},
        {ov::REQ_WARNING, 3, At::B, 1, 7, -1, "code 3 shows no warning"},
        {ov::REQ_WARNING, 0, At::B, 1, 7, 50, "code 0: warning"},
        {ov::REQ_SYSTEM_MESSAGE, 24, At::B, 1, 7, 50, "system message 24"},
        {ov::REQ_BATTLE_RESULT, 0, At::B, 1, 7, -1, "no battle result request"},
        {ov::REQ_PRODUCTION, 0, At::B, 1, 7, -1, "a computer side's hand-over"},
        {ov::REQ_SYNC, 0, At::B, 1, 7, -1, "start request without scenario events"},
        {ov::REQ_OCCUPATION, 0, At::B, 1, 7, -1, "no occupation values"},
        {ov::MSG_INCOME, 0, At::B, 1, 7, 16, "income window"},
        {ov::REQ_DIALOG_38, 0, At::B, 1, 7, 38, "dialog 38"},
        {ov::REQ_SCREEN_REFRESH, 0, At::A, 1, 7, -1, "signalled"},
        {ov::MSG_LEVEL_CHANGE, 0, At::B, 1, 7, -1, "child 54 is never made"},
        {ov::REQ_SPOILS, uintptr_t(kSixNegative), At::B, 1, 7, -1, "six negative entries"},
        {ov::REQ_SPOILS, uintptr_t(kSpoils), At::B, 1, 7, 44, "spoils: two entries, the event once", 2},
        {ov::REQ_SPOILS_COMPUTER, 0, At::B, 1, 7, -1, "signalled"},
    };
}

// Without children the same requests are answered at once; 1187 and 1192
// also give 0.
std::vector<Case> CasesWithoutChildren()
{
    return {
        {ov::MSG_ORDER_ENDED, 0, At::A, 1, 7, -1, "no thinking window: still signalled"},
        {ov::MSG_SUPPLY_DIALOG, 3, At::B, 1, 7, -1, "no supply dialog"},
        {ov::MSG_RESUPPLY_DIALOG, 3, At::B, 1, 7, -1, "no repair dialog"},
        {ov::REQ_DIALOG_41, 0, At::A, 1, 7, -1, "no dialog 41"},
        {ov::REQ_DIALOG, 13, At::B, 1, 7, -1, "no dialog 40"},
        {ov::REQ_LIST, 0, At::B, 0, 7, -1, "no stack popup"},
        {ov::REQ_FORECAST, uintptr_t(&kForecastKind0), At::B, 1, 7, -1, "no forecast window"},
        {ov::REQ_PLACE, 0x00020003, At::B, 0, 7, -1, "no formation panel"},
        {ov::REQ_ARMAMENT, 0x00010000, At::B, 1, 7, -1, "no weapon change dialog"},
        {ov::REQ_WARNING, 0, At::B, 1, 7, -1, "no warning window"},
        {ov::REQ_SYSTEM_MESSAGE, 24, At::B, 1, 7, -1, "no warning window"},
        {ov::REQ_BATTLE_RESULT, 1, At::B, 1, 7, -1, "no forecast window"},
        {ov::REQ_PRODUCTION, 0, At::B, 1, 7, -1, "no turn-start display"},
        {ov::MSG_INCOME, 0, At::B, 1, 7, -1, "no income window"},
        {ov::REQ_DIALOG_38, 0, At::B, 1, 7, -1, "no dialog 38"},
        {ov::REQ_SPOILS, uintptr_t(kSpoils), At::B, 1, 7, -1, "no spoils window"},
    };
}

struct Sent
{
    int result = -9;
    int signals = -1;
    int answer = 0;
    int requests = 0; // requests the child got from this message
};

int Requests(GMainWinTactics& screen, int id)
{
    auto* w = dynamic_cast<TacStandinWindow*>(screen.FindChild(id));
    return w ? int(w->Requests().size()) : 0;
}

void RunCases(TacScreenFixture& f, const std::vector<Case>& cases)
{
    std::vector<Sent> sent(cases.size());
    f.OnWorker([&] {
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            // The screen's windows are read only between sends, while the main thread waits.
            const int before = c.handedTo >= 0 ? Requests(*f.screen, c.handedTo) : 0;
            zqCEvent ev;
            ev.setAnswer(7);
            const auto e = uintptr_t(&ev);
            sent[i].result =
                f.Send(c.message, c.event == At::A ? e : c.a, c.event == At::B ? intptr_t(e) : 0);
            // The send has returned: nobody may still owe this event an answer.
            sent[i].signals = ev.signalCount();
            sent[i].answer = ev.answer();
            sent[i].requests = c.handedTo >= 0 ? Requests(*f.screen, c.handedTo) - before : 0;
        }
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.message) + ": " + c.what);
        EXPECT_EQ(sent[i].result, c.result);
        EXPECT_EQ(sent[i].signals, 1);
        EXPECT_EQ(sent[i].answer, c.answer);
        if (c.handedTo >= 0) {
            EXPECT_EQ(sent[i].requests, c.requests) << "child " << c.handedTo;
        }
    }
}

TEST_F(TacScreenFixture, EveryRequestIsAnsweredOnceByItsWindow)
{
    // MAP2 has no event file of its own, which the loader counts as
    // present; the start request case wants a scenario without events.
    ov::model::GetGameDocument()->SetScenarioEventsLoaded(false);
    RunCases(*this, Cases());
}

struct TacScreenNoChildren : TacScreenFixture
{
    std::vector<int> MissingChildren() const override
    {
        return {4, 5, 6, 7, 8, 11, 14, 15, 16, 38, 39, 40, 41, 42, 44, 50};
    }
};

TEST_F(TacScreenNoChildren, MissingWindowsAnswerAtOnce)
{
    EXPECT_EQ(screen->FindChild(4), nullptr);
    RunCases(*this, CasesWithoutChildren());
}

TEST_F(TacScreenFixture, MessagesOutsideTheTableAreNotHandled)
{
    OnWorker([&] {
        EXPECT_EQ(Send(ov::MSG_TURN_THREAD_DONE, 0, 0), 0);
        EXPECT_EQ(Send(ov::MSG_SCREEN_RANGE_END, 0, 0), 0);
        EXPECT_EQ(Send(ov::MSG_ENGINE_EMPTY_SECOND, 0, 0), 0);
        EXPECT_EQ(Send(ov::MSG_REFRESH_PANELS, 0, 0), 1);
        EXPECT_EQ(Send(ov::REQ_MAP_WINDOW, 42, 0), 1);
    });
    EXPECT_EQ(MapCommandValue(), 42);
}

TEST_F(TacScreenFixture, HexMarksSkipHalvesOfNoHex)
{
    OnWorker([&] {
        Send(ov::MSG_ATTACK, 0xFFFF0003, intptr_t(0x00040005)); // first hex has no row: only the second
        Send(ov::MSG_ATTACK, 0x00020001, intptr_t(0x0000FFFF)); // second hex has no column: only the first
        Send(ov::MSG_DESTROYED, 0x00060007, 0);
    });
    const auto& m = screen->Marks();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (TacEventReport{5, 5, 4, 0, 0}));
    EXPECT_EQ(m[1], (TacEventReport{5, 1, 2, 0, 0}));
    EXPECT_EQ(m[2], (TacEventReport{2, 7, 6, 0, 0}));
    EXPECT_EQ(screen->SoundsPlayed().back(), 12);
}

TEST_F(TacScreenFixture, OccurrencesAreReportedWithOneBasedValues)
{
    const int32_t items[] = {
        5,  0, 1, 2, 3, 4, // side and troop made one-based in q and s
        8,  0, 1, 2, 3, 4, // p made one-based
        15, 0, 1, 2, 3, 4, // as given
        2,  0, 1, 2, 3, 4, // q only
        99, 0, 1, 2, 3, 4, // unknown: nothing
    };
    const TacOccurrenceList list{items, 5};
    OnWorker([&] {
        zqCEvent ev;
        Send(ov::REQ_OCCURRENCES, uintptr_t(&list), intptr_t(&ev));
        EXPECT_EQ(ev.signalCount(), 1);
    });
    const std::vector<TacEventReport> want{
        {5, 1, 3, 3, 5}, {8, 2, 2, 3, 4}, {15, 1, 2, 3, 4}, {2, 1, 3, 3, 4}};
    EXPECT_EQ(screen->EventReports(), want);
}

// A character's voice line (1200: character in the low half, line in the
// high half) and the pair occurrence (kind 5: line 0 of its first value)
// play "voice/<name>.voi" from the character's table in its voice group;
// a character without a table or a line without a name plays nothing.
TEST_F(TacScreenFixture, CharacterVoiceLinesPlayFromTheCharactersTable)
{
    CharacterVoiceSet officer;
    officer.voiceGroup = 3;
    officer.lines.names[0] = "kst_pair";
    officer.lines.names[6] = "kst_lost";
    SetCharacterVoiceLookup([&](int character) { return character == 12 ? &officer : nullptr; });
    std::vector<std::pair<std::string, int>> played;
    SetCharacterVoicePlayer([&](const char* path, int group) { played.emplace_back(path, group); });
    struct Case
    {
        const char* name;
        int character, line;
        bool plays;
        const char* path;
    };
    const Case cases[] = {
        {"the lost line", 12, 6, true, "voice/kst_lost.voi"},
        {"a line without a name", 12, 5, false, ""},
        {"a character without a table", 13, 6, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        played.clear();
        OnWorker([&] {
            EXPECT_EQ(Send(ov::MSG_CHARACTER_VOICE, uintptr_t(c.character | c.line << 16), 0), 1);
        });
        if (c.plays)
            EXPECT_EQ(played, (std::vector<std::pair<std::string, int>>{{c.path, 3}}));
        else
            EXPECT_TRUE(played.empty());
    }
    played.clear();
    const int32_t items[] = {5, 0, 12, 2, 13, 4};
    const TacOccurrenceList list{items, 1};
    OnWorker([&] {
        zqCEvent ev;
        Send(ov::REQ_OCCURRENCES, uintptr_t(&list), intptr_t(&ev));
    });
    EXPECT_EQ(played, (std::vector<std::pair<std::string, int>>{{"voice/kst_pair.voi", 3}}));
    SetCharacterVoiceLookup(nullptr);
    SetCharacterVoicePlayer(nullptr);
}

// The occurrence list reaches the event manager as the events number
// sides: turn starts and ends through their checks, the rest as reports.
TEST_F(TacScreenFixture, OccurrencesReachTheEventManager)
{
    GSLGEventMgr& events = screen->Events();
    const int side1 = screen->GetCurrentSide() + 1;
    auto event = [&](int slot, int trigger, std::array<int32_t, 4> p) {
        ScenarioEventRecord r;
        r.trigger = trigger;
        r.p = p;
        r.conditionName = "-1";
        events.SetRecord(slot, r);
    };
    event(100, 8, {-1, 3, -1, 5});      // kind 5: sides 3 and 5
    event(101, 11, {2, 0, 0, 0});       // kind 8: side 2
    event(102, 27, {-1, 2, 0, 0});      // kind 15: command 2
    event(103, 1, {7, side1, 0, 0});    // kind 0: turn 7 of the current side
    event(104, 2, {-1, side1, 0, 0});   // kind 1: the current side's turn end
    event(105, 10, {-1, 9, 0, 0});      // kind 7 of side 9: no such side
    const int32_t items[] = {
        5, 0, 1, 2, 3, 4, 8, 0, 1, 2, 3, 4, 15, 0, 1, 2, 3, 4, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7, 0, 1, 2, 3, 4,
    };
    const TacOccurrenceList list{items, 6};
    OnWorker([&] {
        zqCEvent ev;
        Send(1186, uintptr_t(&list), intptr_t(&ev));
        EXPECT_EQ(ev.signalCount(), 1);
    });
    for (int slot = 100; slot <= 104; ++slot)
        EXPECT_EQ(events.StateOf(slot), GSLGEventMgr::TRIGGERED) << slot;
    EXPECT_EQ(events.StateOf(105), GSLGEventMgr::UNTRIGGERED);
}

TEST_F(TacScreenFixture, WarningCodesMapToMessages)
{
    const int codes[][2] = {{0, 16}, {1, 12},  {2, -1},  {3, -1},  {4, -1},  {5, 10},
                            {6, 11}, {7, 9},   {8, 17},  {9, -1},  {10, -1}, {11, 14},
                            {12, 8}, {13, -1}, {14, 15}, {15, 13}, {16, 7}};
    for (const auto& c : codes)
        EXPECT_EQ(WarningMessageOfCode(c[0]), c[1]) << c[0];
    OnWorker([&] {
        zqCEvent ev;
        Send(ov::REQ_WARNING, 12, intptr_t(&ev));
    });
    auto* warning = Child<TacStandinWindow>(50);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->Requests().back().mode, 8);
}

TEST_F(TacScreenFixture, ForecastClauses)
{
    GameOptions& o = *GetGameOptions();
    const GameOptions saved = o;
    ov::model::KVORDocument& doc = *ov::model::GetGameDocument();
    // Side 0 human, side 1 computer; the current side is 1.
    doc.sides().getSide(0).inPlay = 1;
    doc.sides().getSide(1).inPlay = 2;
    doc.turn().phase().SetCurrentSide(1);
    struct Clause
    {
        uint8_t s1, s2, s3;
        int attacker, defender;
        bool shown;
        const char* what;
    } clauses[] = {
        {1, 1, 1, 1, 1, true, "fight conditions shown"},
        {0, 1, 1, 1, 0, false, "human defender, but the further option set"},
        {0, 1, 0, 1, 0, true, "human defender"},
        {0, 0, 1, 0, 1, true, "human attacker without interception option"},
        {0, 1, 1, 0, 1, false, "human attacker with the interception option"},
        {0, 0, 0, 1, 1, false, "no human side in the battle"},
        {0, 1, 0, 1, 100, false, "the defender in side 0's second array: its code is not a side in play"},
    };
    for (const Clause& c : clauses) {
        o.showFightCond = c.s1;
        o.intercept = c.s2;
        o.windowOpt1 = c.s3;
        ov::rules::BattleForecastRecord sides = Forecast(c.attacker, c.defender);
        if (c.defender >= 100)
            sides.half[1].side = int16_t(c.defender - 100);
        const TacForecastRequest request{&sides, 0, 2};
        const int before = Requests(*screen, 15);
        int signals = 0;
        OnWorker([&] {
            zqCEvent ev;
            Send(ov::REQ_FORECAST, uintptr_t(&request), intptr_t(&ev));
            signals = ev.signalCount();
        });
        EXPECT_EQ(signals, 1) << c.what;
        EXPECT_EQ(Requests(*screen, 15) - before, c.shown ? 1 : 0) << c.what;
    }
    o = saved;
}

TEST(ForecastShowDecision, TruthTableOfTheFiveClauses)
{
    // Inputs: fight conditions, quiet, intercept, end, current human, defender human, attacker human.
    struct Row
    {
        bool cond, quiet, intercept, end, current, defender, attacker, shown;
    } const rows[] = {
        {true, true, true, false, false, false, false, true},  // 1: the fight conditions option
        {true, true, false, true, false, false, false, false}, // ... not while the turn is being ended
        {false, true, true, false, true, false, false, true},  // 2: a person's phase
        {false, false, true, false, false, true, false, true}, // 3: a person's defender
        {false, true, true, false, false, true, false, false}, // ... not when quiet
        {false, false, true, true, false, false, false, true}, // 4: an end request while not quiet
        {false, true, true, true, true, true, true, false},    // ... quiet and ending: nothing
        {false, true, false, false, false, false, true, true}, // 5: a person's attacker, no intercept option
        {false, true, true, false, false, false, true, false}, // ... with it: hidden
        {false, false, false, false, false, false, false, false}, // no person at all
    };
    for (const Row& r : rows) {
        ForecastShowInputs in;
        in.showFightCond = r.cond, in.quiet = r.quiet, in.intercept = r.intercept, in.end = r.end;
        in.currentHuman = r.current, in.defenderHuman = r.defender, in.attackerHuman = r.attacker;
        EXPECT_EQ(ForecastShown(in), r.shown)
            << r.cond << r.quiet << r.intercept << r.end << r.current << r.defender << r.attacker;
    }
}

TEST_F(TacScreenFixture, HandOverGivesTheControllerResultAndInput)
{
    OnWorker([&] {
        zqCEvent ev;
        Send(ov::REQ_PRODUCTION, 0, intptr_t(&ev));
        EXPECT_EQ(ev.signalCount(), 1);
        Send(ov::REQ_INPUT_PHASE, 2, 1); // result flag set, no input
        Send(ov::REQ_INPUT_PHASE, 3, 1); // result 3 and input code 1
    });
    GPlayer* p = screen->Player(screen->GetCurrentSide());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->GetResultFlag());
    EXPECT_EQ(p->GetCommandResult(), 3);
    ASSERT_GE(p->Inputs().size(), 2u);
    EXPECT_EQ(p->Inputs().back().kind, 1);
}

TEST_F(TacScreenFixture, TurnStartDisplayOfAHumanSideEndsByItself)
{
    ov::model::GetGameDocument()->sides().getSide(screen->GetCurrentSide()).inPlay = 1;
    OnWorker([&] {
        zqCEvent ev;
        Send(ov::REQ_PRODUCTION, 0, intptr_t(&ev));
        EXPECT_EQ(ev.signalCount(), 1);
    });
    auto* start = Child<TacStandinWindow>(14);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Requests().size(), 1u);
    start->Open(1);
    EXPECT_TRUE(start->IsVisible());
    start->FrameWork(0);
    start->FrameWork(0);
    EXPECT_FALSE(start->IsVisible()) << "the stand-in display ends on its own";
}

TEST_F(TacScreenFixture, WeatherDisplayAndSounds)
{
    ov::model::WeatherHolder& w = screen->Weather();
    struct
    {
        int first, second, weather, display;
        std::vector<int> sounds;
    } cases[] = {
        {3, 12, 3, 1, {914, 915}},
        {12, 3, 2, 0, {913}},
        {9, 9, 6, -1, {916}},
        {9, 9, 1, -1, {}},
    };
    for (auto& c : cases) {
        w.SetFlag(0, c.first);
        w.SetFlag(1, c.second);
        w.Get()->weather_ = c.weather;
        const size_t before = screen->SoundsPlayed().size();
        OnWorker([&] { Send(ov::MSG_NEW_SIDE, 0, 0); });
        EXPECT_EQ(screen->GetWeatherDisplay(), c.display);
        std::vector<int> played(screen->SoundsPlayed().begin() + long(before), screen->SoundsPlayed().end());
        EXPECT_EQ(played, c.sounds);
    }
}

TEST_F(TacScreenFixture, GameEndIsKeptUntilTheNextFrame)
{
    OnWorker([&] { Send(ov::REQ_GAME_OVER, 0, 0); });
    EXPECT_TRUE(screen->HasPendingResult());
}

} // namespace
