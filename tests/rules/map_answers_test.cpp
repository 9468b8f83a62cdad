// The map command window's answers to the screen: every answer and its words,
// read back from them, and the request's event carried in the answer.
#include "model/document_event.h"
#include "model/game_messages.h"
#include "rules/framework/engine_window.h"
#include "rules/mapwin/map_answers.h"
#include "rules/mapwin/map_orders.h"
#include "rules/mapwin/map_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::rules {
namespace {

// Checks the two-way translation between a typed ScreenAnswer and the message with two words that
// stands for it. A table pairs answers with their expected words; each pair is turned into words
// and then read back from those same words, so both directions must agree. Messages outside the
// answer set must read back as empty. A second test sets an event on an answer after it is built,
// and shows that requests keep it while a notice ignores it.
struct AnswerCase
{
    ScreenAnswer answer;
    ScreenAnswerMessage words;
};

// Pointers travel inside the message words as plain integers; this gives the unsigned form that
// the first word takes.
uintptr_t W(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
// The same address in the signed form of the second word, where most requests put their event.
intptr_t S(const void* p)
{
    return intptr_t(reinterpret_cast<uintptr_t>(p));
}

TEST(MapAnswers, EachAnswerHasItsWordsAndIsReadBackFromThem)
{
    zqCEvent ev;
    const CandidateListRequest list{};
    const ForecastRequest forecast{};
    const MergeRequest merge{};
    const TroopListRecord troops{};
    // Two small numbers share one word, the first in the low half: PlaceAnswer{3, 4} gives (4 <<
    // 16) | 3. A -1 keeps only its low 16 bits, so it becomes 0xFFFF and must not spill into the
    // other half.
    const std::vector<AnswerCase> cases = {
        {CommandFlagAnswer{1}, {MSG_COMMAND_FLAG, 1, 0}},
        {OrderEndedAnswer{&ev}, {MSG_ORDER_ENDED, W(&ev), 0}},
        {OrderEndedAnswer{}, {MSG_ORDER_ENDED, 0, 0}},
        {CommandPanelAnswer{40, 1}, {MSG_COMMAND_PANEL, 40, 1}},
        {MapRefreshAnswer{}, {MSG_MAP_REFRESH, 0, 0}},
        {TroopListAnswer{&troops, &ev}, {MSG_TROOP_LIST, W(&troops), S(&ev)}},
        {ChoiceListAnswer{&list, &ev}, {REQ_LIST, W(&list), S(&ev)}},
        {ForecastAnswer{&forecast, &ev}, {REQ_FORECAST, W(&forecast), S(&ev)}},
        {PlaceAnswer{3, 4, &ev}, {REQ_PLACE, (4u << 16) | 3u, S(&ev)}},
        {PlaceAnswer{-1, 4, &ev}, {REQ_PLACE, (4u << 16) | 0xFFFFu, S(&ev)}},
        {MergeDialogAnswer{&merge, &ev}, {REQ_MERGE_DIALOG, W(&merge), S(&ev)}},
        {QuestionAnswer{14, &ev}, {REQ_DIALOG, 14, S(&ev)}},
        {ArmamentAnswer{2, 9, &ev}, {REQ_ARMAMENT, (9u << 16) | 2u, S(&ev)}},
        {SystemMessageAnswer{24, &ev}, {REQ_SYSTEM_MESSAGE, 24, S(&ev)}},
        {MapWindowAnswer{7}, {REQ_MAP_WINDOW, 7, 0}},
        {SyncAnswer{0, &ev}, {REQ_SYNC, 0, S(&ev)}},
        {SyncAnswer{1, nullptr}, {REQ_SYNC, 1, 0}},
        {InputPhaseAnswer{cmdresult::PRODUCTION, 1}, {REQ_INPUT_PHASE, 2, 1}},
        {InputPhaseAnswer{cmdresult::TROOP, 0}, {REQ_INPUT_PHASE, 3, 0}},
        {ScreenRefreshAnswer{&ev}, {REQ_SCREEN_REFRESH, W(&ev), 0}},
        {ShowHexAnswer{7, 9}, {MSG_SHOW_HEX, (9u << 16) | 7u, 0}},
        {ShowHexAnswer{-1, -1}, {MSG_SHOW_HEX, 0xFFFFFFFFu, 0}},
        {WeaponChoiceAnswer{2}, {REQ_WEAPON_CHOICE, 2, 0}},
    };
    for (const AnswerCase& c : cases) {
        // The loop variable has to stay a reference, because the label finds the case's index by
        // subtracting the vector's start from its address.
        const ScreenAnswerMessage words = ScreenAnswerToMessage(c.answer);
        const std::string label =
            std::to_string(c.words.message) + " case " + std::to_string(&c - cases.data());
        EXPECT_EQ(words, c.words) << label;
        EXPECT_EQ(ScreenAnswerFromMessage(words.message, words.a, words.b), c.answer) << label;
    }
    // The screen's other messages carry no answer.
    for (uint32_t message : {0u, uint32_t(MSG_SOUND_EFFECT), uint32_t(REQ_WARNING), uint32_t(MW_HEX_CLICK),
                             uint32_t(MSG_SCREEN_RANGE_END)})
        EXPECT_FALSE(ScreenAnswerFromMessage(message, 1, 2).has_value()) << message;
}

TEST(MapAnswers, ARequestCarriesItsEventAndANoticeNone)
{
    zqCEvent ev;
    ScreenAnswer question = QuestionAnswer{16};
    // The question was built without an event, so the pointer found in the second word below can
    // only come from this call.
    SetAnswerEvent(question, &ev);
    EXPECT_EQ(AnswerEvent(question), &ev);
    EXPECT_EQ(ScreenAnswerToMessage(question), (ScreenAnswerMessage{REQ_DIALOG, 16, S(&ev)}));
    ScreenAnswer refresh = ScreenRefreshAnswer{};
    SetAnswerEvent(refresh, &ev);
    // A screen refresh carries its event in the first word, unlike the question above, and the
    // same setter has to serve both.
    EXPECT_EQ(ScreenAnswerToMessage(refresh), (ScreenAnswerMessage{REQ_SCREEN_REFRESH, W(&ev), 0}));
    ScreenAnswer notice = ShowHexAnswer{1, 2};
    // Setting an event on a notice must do nothing: there is no event to read afterwards and the
    // answer still equals a fresh ShowHexAnswer{1, 2}.
    SetAnswerEvent(notice, &ev);
    EXPECT_EQ(AnswerEvent(notice), nullptr);
    EXPECT_EQ(notice, ScreenAnswer(ShowHexAnswer{1, 2}));
    // A hex half of 0xFFFF is no hex, however the other half reads.
    EXPECT_EQ(ScreenAnswerFromMessage(MSG_SHOW_HEX, 0xFFFF0003u, 0), ScreenAnswer(ShowHexAnswer{3, -1}));
}

} // namespace
} // namespace ov::rules
