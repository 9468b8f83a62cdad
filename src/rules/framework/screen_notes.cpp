// The rules' notices to the screens: their words.
#include "rules/framework/screen_notes.h"

#include "host/base/log.h"
#include "model/game_messages.h"
#include "rules/framework/screen_link.h"

namespace ov::rules {

namespace {

// Joins the call operators of several lambdas in one object, so that std::visit picks the lambda
// by the note's type. A note type added to the variant without a lambda here does not compile.
template <class... F> struct Overloads : F...
{
    using F::operator()...;
};
template <class... F> Overloads(F...) -> Overloads<F...>;

// A hex as a word: row << 16 | column, each half 16 bits.
uintptr_t HexWord(HexPos p)
{
    // The cast to 16 bits comes first, or a negative column would spread into the row's half.
    // Column 3, row 2 gives 0x00020003, and -1 becomes 0xFFFF.
    return (uintptr_t(uint16_t(p.row)) << 16) | uintptr_t(uint16_t(p.col));
}
// Looks at the low 32 bits alone, so a word that was sign-extended on its way still gives the same
// hex. Only 0xFFFF turns back into -1; other halves are read as unsigned.
HexPos HexOfWord(uintptr_t word)
{
    const uint32_t col = uint32_t(word) & 0xFFFF, row = (uint32_t(word) >> 16) & 0xFFFF;
    return {col == 0xFFFF ? -1 : int(col), row == 0xFFFF ? -1 : int(row)};
}
// A destroyed troop as a word: index << 16 | side code.
intptr_t TroopWord(int code, int troop)
{
    // Going through int32_t keeps the sign when the word is widened: troop -1 with code 1 is
    // 0xFFFF0001, a negative word.
    return intptr_t(int32_t((uint32_t(troop) << 16) | (uint32_t(code) & 0xFFFF)));
}

// Leaves both words 0 and marks the message instead of storing the record's address, which would
// go stale when the message is copied; First() takes it at the time of sending. The side stands at
// both ends because the deployed note is read from the third value and the added note from the
// first.
ScreenNoteMessage ByRecord(uint32_t message, int side, int index)
{
    ScreenNoteMessage m{message, 0, 0, true, {}};
    m.record = {int16_t(side), int16_t(index), int16_t(side)};
    return m;
}

const int16_t* RecordOf(uintptr_t word)
{
    return reinterpret_cast<const int16_t*>(word);
}

} // namespace

ScreenNoteMessage ScreenNoteToMessage(const ScreenNote& note)
{
    using M = ScreenNoteMessage;
    return std::visit(
        Overloads{
            [](const RouteWalkedNote& x) {
                return M{ov::MSG_ROUTE_WALKED, HexWord(x.first), intptr_t(HexWord(x.last))};
            },
            [](const DamageNote& x) {
                return M{ov::MSG_DAMAGE, HexWord(x.at), -1};
            },
            [](const StrayImpactNote& x) {
                return M{ov::MSG_STRAY_IMPACT, HexWord(x.at), intptr_t(x.flag)};
            },
            [](const DestroyedNote& x) {
                return M{ov::MSG_DESTROYED, HexWord(x.at), TroopWord(x.code, x.troop)};
            },
            [](const BridgeMarkNote& x) {
                return M{ov::MSG_BRIDGE_MARK, HexWord(x.at), 0};
            },
            [](const BuiltNote& x) {
                return M{ov::MSG_BUILT, HexWord(x.at), 0};
            },
            [](const AttackNote& x) {
                return M{ov::MSG_ATTACK, HexWord(x.attacker), intptr_t(HexWord(x.target))};
            },
            [](const SplashNote& x) {
                return M{ov::MSG_SPLASH, HexWord(x.at), 0};
            },
            [](const ActionOverNote&) {
                return M{ov::MSG_ACTION_OVER, 0, 0};
            },
            [](const TroopDeployedNote& x) { return ByRecord(ov::MSG_TROOP_DEPLOYED, x.side, x.index); },
            [](const DeploymentOverNote&) {
                return M{ov::MSG_BATTLE_DIALOG, 0, 0};
            },
            [](const TroopAddedNote& x) { return ByRecord(ov::MSG_TROOP_ADDED, x.side, x.index); },
        },
        note);
}

std::optional<ScreenNote> ScreenNoteFromMessage(uint32_t message, uintptr_t a, intptr_t b)
{
    switch (message) {
    case ov::MSG_ROUTE_WALKED:
        return RouteWalkedNote{HexOfWord(a), HexOfWord(uintptr_t(b))};
    case ov::MSG_DAMAGE:
        return DamageNote{HexOfWord(a)};
    case ov::MSG_STRAY_IMPACT:
        return StrayImpactNote{HexOfWord(a), int(b)};
    case ov::MSG_DESTROYED:
        // The low half is the code and the high half the troop, both read as signed: 0xFFFF0001
        // gives code 1 and troop -1.
        return DestroyedNote{HexOfWord(a), int(int16_t(uint32_t(b) & 0xFFFF)),
                             int(int32_t(uint32_t(b)) >> 16)};
    case ov::MSG_BRIDGE_MARK:
        return BridgeMarkNote{HexOfWord(a)};
    case ov::MSG_BUILT:
        return BuiltNote{HexOfWord(a)};
    case ov::MSG_ATTACK:
        return AttackNote{HexOfWord(a), HexOfWord(uintptr_t(b))};
    case ov::MSG_SPLASH:
        return SplashNote{HexOfWord(a)};
    case ov::MSG_ACTION_OVER:
        return ActionOverNote{};
    case ov::MSG_TROOP_DEPLOYED: {
        // A zero word means no record, and the note keeps its -1 defaults. Any other word must be
        // the address of three 16-bit values that are still alive.
        const int16_t* r = RecordOf(a);
        return r ? TroopDeployedNote{r[2], r[1]} : TroopDeployedNote{};
    }
    case ov::MSG_BATTLE_DIALOG:
        return DeploymentOverNote{};
    case ov::MSG_TROOP_ADDED: {
        const int16_t* r = RecordOf(a);
        return r ? TroopAddedNote{r[0], r[1]} : TroopAddedNote{};
    }
    default:
        return std::nullopt;
    }
}

void Notify(ScreenLink& link, const ScreenNote& note)
{
    const ScreenNoteMessage m = ScreenNoteToMessage(note);
    // Tested before the words are cut to int: a record note's own first word is 0, so passing it
    // on would lose the side and index.
    if (m.byRecord) {
        OV_LOG_ERROR("rules", "notice %u carries a record and cannot go through a screen link", m.message);
        return;
    }
    // A hex word with the top bit of its row set turns negative as an int, but its 32 bits stay
    // the same and HexOfWord reads them back unchanged.
    link.notify(int(m.message), int(m.a), int(m.b));
}

} // namespace ov::rules
