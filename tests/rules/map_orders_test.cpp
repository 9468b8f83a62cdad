// The map command window's orders: every order and its words, and the order
// box that carries them to the thread.
#include "model/game_messages.h"
#include "rules/mapwin/map_orders.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov::rules {
namespace {

// Checks how a MapOrder is turned into message words and back, and how the order box hands whole
// orders over by ticket. The table test converts each order to its words, reads those words back
// and expects the same order, using the log description as the failure label. The box test
// deposits orders, looks at them by ticket and takes them out. The box is shared state that
// outlives a single call, so that test clears it before and after its work.
struct WordsCase
{
    MapOrder order;
    MapOrderMessage words;
};

TEST(MapOrders, EachOrderHasItsWordsAndIsReadBackFromThem)
{
    // Hex and troop pairs are packed into halves, so a column of -1 becomes 0xFFFF, while a lone
    // -1, as in PrepareAgainOrder{103, -1}, fills the whole word. For some orders a value picks
    // the message instead of filling a word: codes 103 and 105 lead to different messages, and
    // InputPhaseOrder{2} sends no words at all.
    const std::vector<WordsCase> cases = {
        {HexClickOrder{3, 4}, {MW_HEX_CLICK, 0, (4u << 16) | 3u}},
        {HexClickOrder{-1, 2}, {MW_HEX_CLICK, 0, (2u << 16) | 0xFFFFu}},
        {SelectTroopOrder{1, 7}, {MW_SELECT, (7u << 16) | 1u, 0}},
        {PrepareOrder{120}, {MW_PREPARE, 120, 0}},
        {ExecuteOrder{109}, {MW_EXECUTE, 109, 0}},
        {OrderStateOrder{OrderStateNotice::ATTACK_TARGETS}, {MW_STATE_ATTACK, 0, 0}},
        {OrderStateOrder{OrderStateNotice::DROP_CHOSEN}, {MW_STATE_DROP_CHOSEN, 0, 0}},
        {OrderStateOrder{OrderStateNotice::STARTED}, {MW_STATE_ORDER, 0, 0}},
        {WeaponSlotOrder{101}, {MW_WEAPON_SLOT_CODE, 101, 0}},
        {WeaponChoiceOrder{weaponchoice::DESTROY}, {MW_WEAPON_CHOICE, 4, 0}},
        {PrepareAgainOrder{103, -1}, {MW_PREPARE_AGAIN_DESTROY, 0xFFFFFFFFu, 0}},
        {PrepareAgainOrder{103, 2}, {MW_PREPARE_AGAIN_DESTROY, 2, 0}},
        {PrepareAgainOrder{105, 0}, {MW_PREPARE_AGAIN_REPAIR, 0, 0}},
        {PrepareAgainOrder{109, -1}, {MW_PREPARE_AGAIN_MERGE, 0xFFFFFFFFu, 0}},
        {PrepareAgainOrder{110, 0}, {MW_PREPARE_AGAIN_BUILD_BRIDGE, 0, 0}},
        {PrepareAgainOrder{114, 0}, {MW_PREPARE_AGAIN_JAMMING, 0, 0}},
        {PrepareAgainOrder{116, 0}, {MW_PREPARE_AGAIN_AIR_DROP, 0, 0}},
        {MarksOrder{MarksAction::RESTORE}, {MW_RESTORE_MARKS, 0, 0}},
        {MarksOrder{MarksAction::SAVE}, {MW_SAVE_MARKS, 0, 0}},
        {MarksOrder{MarksAction::ZERO}, {MW_ZERO_MARKS, 0, 0}},
        {NextCodeOrder{107}, {MW_NEXT_CODE, 107, 0}},
        {ResetDisplayOrder{}, {MW_RESET_DISPLAY, 0, 0}},
        {SpecialChoiceOrder{5, 6}, {MW_SPECIAL_CHOICE, (6u << 16) | 5u, 0}},
        {InputPhaseOrder{2}, {MW_RESULT_PRODUCTION, 0, 0}},
        {InputPhaseOrder{8}, {MW_RESULT_PLACEMENT, 0, 0}},
    };
    for (const WordsCase& c : cases) {
        const MapOrderMessage words = MapOrderToMessage(c.order);
        EXPECT_EQ(words, c.words) << DescribeMapOrder(c.order);
        EXPECT_EQ(MapOrderFromMessage(words.message, words.first, words.second), c.order)
            << DescribeMapOrder(c.order);
    }
    // Other messages carry no order; the log names a click by its hex word.
    for (uint32_t message : {0u, uint32_t(MW_INITIALISE), uint32_t(MW_ORDER), 1233u, uint32_t(MSG_SCREEN_RANGE_END)})
        EXPECT_FALSE(MapOrderFromMessage(message, 1, 2).has_value()) << message;
    // The hex is printed as its packed word: 4 * 65536 + 3 = 262147.
    EXPECT_EQ(DescribeMapOrder(HexClickOrder{3, 4}), "1204 262147");
    EXPECT_EQ(DescribeMapOrder(PrepareOrder{120}), "1220 120");
}

TEST(MapOrders, TheBoxGivesEachOrderBackOnceByItsTicketAndKeepsTheNewest)
{
    ClearMapOrders();
    const uint32_t a = DepositMapOrder(PrepareOrder{120});
    const uint32_t b = DepositMapOrder(HexClickOrder{1, 2});
    EXPECT_NE(a, b);
    // Peeking must leave the order in the box, since the same ticket is taken right after.
    EXPECT_EQ(PeekMapOrder(b), MapOrder(HexClickOrder{1, 2}));
    // Taken out of turn: the tickets keep each order its own.
    EXPECT_EQ(TakeMapOrder(b), MapOrder(HexClickOrder{1, 2}));
    EXPECT_EQ(TakeMapOrder(a), MapOrder(PrepareOrder{120}));
    // A ticket works once; taking it again gives nothing, and neither does ticket 0, which was
    // never handed out here.
    EXPECT_FALSE(TakeMapOrder(a).has_value());
    EXPECT_FALSE(TakeMapOrder(0).has_value());
    // Orders never taken (their message dropped) are forgotten oldest first.
    const uint32_t first = DepositMapOrder(NextCodeOrder{1});
    uint32_t last = first;
    // With 300 more deposits on top of the first, the first must be gone, so the box holds at most
    // 300 orders. The loop's last value is 299, which is what the newest ticket returns.
    for (int i = 0; i < 300; ++i)
        last = DepositMapOrder(NextCodeOrder{i});
    EXPECT_FALSE(PeekMapOrder(first).has_value());
    EXPECT_EQ(TakeMapOrder(last), MapOrder(NextCodeOrder{299}));
    ClearMapOrders();
    // The newest ticket was already taken above, so the one just below it is used to look for
    // anything left after the clear.
    EXPECT_FALSE(PeekMapOrder(last - 1).has_value());
}

}  // namespace
}  // namespace ov::rules
