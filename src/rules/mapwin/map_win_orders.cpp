// The map command thread's command preparation, confirmations, execution
// and cancel step.
#include "rules/mapwin/map_win.h"
#include "rules/mapwin/map_win_internal.h"

#include "host/base/text_code.h"
#include "model/document_parts.h"
#include "model/weather_holder.h"
#include "rules/battle/battle_calc.h"
#include "rules/commands/command_rules.h"
#include "rules/map/hex_marks.h"
#include "rules/search/attack_checks.h"
#include "rules/search/fire_target.h"
#include "rules/search/mark_procs.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <cstdio>

namespace ov::rules {

using namespace ov::model;

using namespace mapwin;

// Converts the literal to CP932 before formatting, so the side name goes in as bytes of that
// encoding. The text itself is the format string: it may hold one %s and no other percent sign.
// Double-byte text cannot add one by chance, since CP932 trail bytes start at 0x40 and '%' is
// 0x25. A text without %s leaves the name unused, which is why some callers pass side -1.
std::string KVORMapWin::boxText(const char* utf8, int side)
{
    const std::string fmt = ConvertTextLossy(TextCode::Cp932, TextCode::Utf8, utf8);
    // The result is cut at 319 bytes plus the terminator, so text and side name together must fit
    // in that.
    char text[320];
    std::snprintf(text, sizeof text, fmt.c_str(), sideName(side));
    return text;
}

// --- Attacks ---

void KVORMapWin::attackWithForecast(int a, int b)
{
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    // Target codes above 108 skip the friendship test here and the player's weapon choice below.
    const bool friendly = a <= 108 && IsFriendly(doc_, side, SideOfCode(a));
    BattleForecastRecord r;
    SetAttacker(doc_, r, side, troop, m_col, m_row, moved());
    SetDefender(doc_, r, a, b);
    ChooseSlots(doc_, r);
    // The player's weapon replaces the slot from ChooseSlots when it can attack from the order
    // hex. This has to come before Calculate, so that the forecast shown belongs to the slot that
    // will fire.
    if (m_weaponSlot >= 0 && m_weaponSlot <= 4 && a <= 108 &&
        rules_->canAttackFrom({m_col.load(), m_row.load()}, a, b, moved(), m_weaponSlot))
        r.half[0].slot = int16_t(m_weaponSlot);
    Calculate(doc_, r);
    inputPhase(cmdresult::TROOP, 1);
    // The request carries the address of this local record, so the record has to outlive the wait
    // for the answer.
    ForecastRequest rec{&r, 0, 0};
    int answer = -1;
    rules_->forecastOpen = 1;
    request(ForecastAnswer{&rec}, answer, -1);
    rules_->forecastOpen = 0;
    if (answer == 1) {
        // The slot comes from the record rather than from m_weaponSlot, because the player's
        // choice may have been -1 or turned down above. Target code and index travel as the low
        // and high half of one word.
        carryOutAttack(r, friendly, CMD_ATTACK, int(PackHalves(a, b)), r.half[0].slot);
    } else if (answer == -1) {
        m_declined = 1;
    }
}

// Prepares a self-destruct without a forecast dialog. It collects the slots that are armed and
// have power above 0 against the target's layer, fills a battle record and passes the first such
// slot to carryOutAttack. A null weapon record on either side leaves the list empty, which ends in
// the early return.
void KVORMapWin::attackSelfDestruct(int a, int b)
{
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    const TroopRecord& t = Troop(doc_, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc_);
    const WeaponInfo_t* tw = TroopWeapon(doc_, a, b);
    std::vector<int> slots, kept;
    t.ListSlotsOfKind(doc_, slots);
    for (int s : slots)
        if (w && tw && HasArms(doc_, *w, s) && t.GetSlotPower(doc_, s, tw->GetEffectiveLayer()) > 0)
            kept.push_back(s);
    const bool friendly = IsFriendly(doc_, side, SideOfCode(a));
    BattleForecastRecord r;
    SetAttacker(doc_, r, side, troop, m_col, m_row, moved());
    SetDefender(doc_, r, a, b);
    ChooseSlots(doc_, r);
    inputPhase(cmdresult::TROOP, 1);
    // The record's attacking slot is the first one of arms kind 12. If there is none, the slot
    // from ChooseSlots stays.
    for (int s = 0; s < 5 && w; ++s)
        if (ArmsKind(doc_, *w, s) == 12) {
            r.half[0].slot = int16_t(s);
            break;
        }
    // No slot that can hurt the target: nothing is carried out and the
    // input goes back to choosing the order.
    if (kept.empty()) {
        m_state = kOrderStarted;
        return;
    }
    carryOutAttack(r, friendly, CMD_SELF_DESTRUCT, int(PackHalves(a, b)), kept[0]);
}

// Common end of both attack paths. The question's answer is preset to 1, and 0 is the one value
// that agrees, so an untouched answer counts as a No.
void KVORMapWin::carryOutAttack(const BattleForecastRecord& r, bool friendly, int code, int target, int slot)
{
    // Firing on a friend asks first; a No (or no answer) declines the attack.
    bool declined = false;
    if (friendly) {
        int no = 0;
        if (!request(QuestionAnswer{14}, no, 1, true) || no != 0)
            declined = true;
    }
    if (!declined) {
        // The record has to be handed to the rules before the command runs, since executeCommand
        // receives just the code, the packed target and the slot.
        rules_->setActionRecord(r);
        executeCommand(code, target, slot);
        inputPhase(cmdresult::ACTED, 0);
    } else {
        m_declined = 1;
        inputPhase(cmdresult::TROOP, 0);
    }
}

// --- Fire (code 121) ---

void KVORMapWin::confirmFire(int col, int row)
{
    const int acting = rules_->actingSide();
    // Acting side 200 is treated as side -1 in the checks below, and at the end it clears the
    // marks without giving a command.
    const int side = acting == 200 ? -1 : acting;
    bool treatyOpen = true, allianceOpen = true, refused = false;
    // One confirmation: No refuses (and, for the land and the buildings,
    // cancels the step); any other answer agrees and breaks what it names.
    auto ask = [&](const char* text, int other, bool cancels, auto&& agree) {
        if (messageBox(boxText(text, other).c_str(), "確認", 4) == BOX_NO) {
            if (cancels)
                cancelStep();
            refused = true;
        } else {
            agree();
        }
    };
    // The callbacks capture by value because the parameter other is gone once this lambda has
    // returned, while the callback runs later inside ask.
    auto breakTreatyWith = [&](int other) {
        return [this, side, other] { rules_->breakTreaty(side, other); };
    };
    auto breakAlliances = [this, side] { rules_->breakAlliance(side); };
    const int hexOwner = doc_.hasTreatyWithHexOwner(side, col, row) ? HexOwnerSide(col, row) : -1;
    if (hexOwner >= 0) {
        treatyOpen = false;
        ask("%s陣営領へ攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？", hexOwner, true,
            breakTreatyWith(hexOwner));
    }
    // Base numbers and owners both count from 1, with 0 for none. Base number 5 is Base(doc_, 4),
    // and its owner1 of 3 means side 2; an unowned base gives -1 and is passed over.
    const int b1 = HexBaseNo(doc_, col, row);
    const int o = b1 > 0 ? Base(doc_, b1 - 1).owner1 - 1 : -1;
    if ((treatyOpen || allianceOpen) && o >= 0 && o != side) {
        if (allianceOpen && IsFriendly(doc_, o, side)) {
            allianceOpen = false;
            ask("同盟国の建物があります。\n射撃をおこなうと同盟が破棄されますがよろしいですか？", o, true,
                breakAlliances);
        } else if (treatyOpen && hasTreaty(o, side)) {
            treatyOpen = false;
            ask("%s の建物へ攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？", o, true,
                breakTreatyWith(o));
        }
    }
    TroopRef ground;
    // The troop question comes last, so it need not close either flag. A No here does not call
    // cancelStep: state and marks stay, and another hex can be clicked.
    if ((treatyOpen || allianceOpen) && HexTroop(doc_, col, row, 3, ground)) {
        const int t = SideOfCode(ground.side);
        const WeaponInfo_t* gw = TroopWeapon(doc_, ground.side, ground.index);
        if (t != side && gw && gw->GetLayer() == 3) {
            if (allianceOpen && IsFriendly(doc_, side, t))
                ask("同盟国の部隊へ攻撃を行います。\n締結している全ての同盟が破棄されます。よろしいですか？",
                    t, false, breakAlliances);
            else if (treatyOpen && hasTreaty(side, t))
                ask("%s の部隊へ攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？", t, false,
                    breakTreatyWith(t));
        }
    }
    if (refused)
        return;
    clearHexMarks(doc_, TARGET_MARKS);
    refresh();
    // The second argument packs the slot into the high half and the projectile into the low half,
    // as markFireTargets stored them. Slot 2 with projectile 300 gives 131372. The mask keeps a
    // negative projectile from spilling into the slot.
    if (acting != 200)
        executeCommand(CMD_LAUNCH_MISSILE, int(PackHex(col, row)),
                       int((uint32_t(m_execArg2) << 16) | uint32_t(m_execArg & 0xFFFF)));
}

// Turns the map's owner, counted from 1, into a side index: 3 becomes 2, and 0 becomes -1.
int KVORMapWin::HexOwnerSide(int col, int row)
{
    const int owner1 = doc_.map().getHex(col, row).owner1;
    return owner1 > 0 ? owner1 - 1 : -1;
}

// Remembers projectile and slot in m_execArg and m_execArg2, where confirmFire picks them up after
// the hex click. The range check puts the marks on the map itself, so its ring and mark mode must
// be set before runAround.
void KVORMapWin::markFireTargets(int slot)
{
    m_execArg = rules_->projectileOf(slot);
    m_execArg2 = slot;
    m_state = kOrderFireTargets;
    KVORHexRangeCheckFireTarget check(doc_, rules_->actingSide(), m_execArg, 0, m_col, m_row);
    check.setMinRing(2);
    check.setMarkMode(true);
    check.runAround();
    refresh();
}

// --- Destroy (code 103) ---

void KVORMapWin::chooseDestroyWeapon(int col, int row)
{
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    const int b1 = HexBaseNo(doc_, col, row);
    if (b1 > 0) {
        const int o = Base(doc_, b1 - 1).owner1 - 1;
        if (o >= 0 && o != side && IsFriendly(doc_, side, o)) {
            int answer = 0;
            request(QuestionAnswer{14}, answer, 1, true);
            if (answer == 1)
                return;
        }
    }
    // Without a weapon chosen by the player, the first usable slot that reaches the hex is taken.
    // With ranges 1 and 3 and a target 2 hexes away, the second slot wins. HexGridDistance takes
    // the row before the column.
    if (m_weaponSlot == -1) {
        std::vector<int> slots;
        ListUsableSlots(doc_, slots, side, troop, 0, 0);
        const WeaponInfo_t* w = TroopWeapon(doc_, side, troop);
        const int d = HexGridDistance(m_row, m_col, row, col);
        m_execArg = -1;
        for (int s : slots)
            if (w && ArmsRange(doc_, *w, s) >= d) {
                m_execArg = s;
                break;
            }
    } else {
        m_execArg = m_weaponSlot;
    }
    executeCommand(CMD_DESTROY, int(PackHex(col, row)), m_execArg);
}

// Shows the hexes that the slot can destroy. A slot of -1 or an empty list changes nothing but
// m_execArg, so the order stays in its former state.
void KVORMapWin::markDestroyTargets(int slot)
{
    m_execArg = slot;
    std::vector<HexPos> kept;
    if (slot >= 0)
        kept = rules_->listBombTargets(slot, {m_col.load(), m_row.load()}, moved());
    if (kept.empty())
        return;
    m_state = kOrderDestroyTargets;
    // While replaying, the movement marks stay, because the targets are then shown on top of the
    // movement range.
    if (!m_replaying)
        clearHexMarks(doc_, MOVE_MARKS);
    for (HexPos p : kept)
        setHexMarks(doc_, p.col, p.row, 0x0004);
    refresh();
}

// --- Armament change (code 102) ---

void KVORMapWin::chooseArmament(int a, int b)
{
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    // A dialog that is missing or given up keeps the troop's own pack.
    const int current = Troop(doc_, side, troop).armamentSet;
    int set = current;
    const bool answered = request(ArmamentAnswer{side, troop}, set, current);
    // The wait lets other handlers run, so the game state and the troop's set are read again here
    // instead of relying on the values from before the dialog.
    if (answered && rules_->isGameRunning() && set != Troop(doc_, side, troop).armamentSet) {
        // Sources whose low half is 0 to 7 skip the funds test. For the others, funds equal to the
        // cost are enough: 500 against a cost of 500 goes ahead, 499 gets the system message.
        if ((a & 0xFFFF) > 7 && doc_.sides().getSide(side).funds < rules_->ammoCostOf(set)) {
            int ignored = 0;
            request(SystemMessageAnswer{24}, ignored);
        } else {
            executeCommand(CMD_CHANGE_ARMAMENT, set, int(PackHalves(a, b)));
            return;
        }
    }
    // Reached when no command was given. The phase sent matches the step the player came from:
    // choosing the supply hex, or the troop's menu.
    if (rules_->isGameRunning())
        inputPhase(m_state == kOrderSupplyHex ? cmdresult::TARGET_HEX : cmdresult::TROOP, 0);
}

// --- Bridges and air drops ---

void KVORMapWin::markBridgeStarts()
{
    m_state = kOrderBridgeStarts;
    std::vector<HexPos> starts = rules_->listBridgeStarts({m_col.load(), m_row.load()});
    clearHexMarks(doc_, MOVE_MARKS);
    for (HexPos p : starts)
        setHexMarks(doc_, p.col, p.row, 0x0800);
    refresh();
}

// Works from m_col and m_row, so callers put the starting hex back there first: prepareAirDrop
// from the troop's record, cancelStep from the saved pair.
void KVORMapWin::markAirDropHexes()
{
    m_state = kOrderAirDropHexes;
    for (HexPos p : rules_->listAirDropHexes({m_col.load(), m_row.load()}))
        setHexMarks(doc_, p.col, p.row, 0x0801);
    refresh();
}

// --- Command preparation ---

void KVORMapWin::prepareCommand(int code)
{
    if (!rules_->isGameRunning() || !m_ordering)
        return;
    using Step = void (KVORMapWin::*)(const Acting&);
    struct Entry
    {
        int code;
        Step step;
    };
    static constexpr Entry TABLE[] = {
        {CMD_ATTACK, &KVORMapWin::prepareAttack},
        {CMD_CHANGE_ARMAMENT, &KVORMapWin::prepareArmamentChange},
        {CMD_DESTROY, &KVORMapWin::prepareDestroy},
        {CMD_SELF_DESTRUCT, &KVORMapWin::prepareSelfDestruct},
        {CMD_REPAIR, &KVORMapWin::prepareRepair},
        {CMD_STRENGTHEN, &KVORMapWin::prepareRepair},
        {CMD_OCCUPY, &KVORMapWin::prepareOccupy},
        {CMD_STOW, &KVORMapWin::prepareAtOnce},
        {CMD_TRANSFORM, &KVORMapWin::prepareAtOnce},
        {CMD_BUILD_AIRFIELD, &KVORMapWin::prepareAtOnce},
        {CMD_MERGE, &KVORMapWin::prepareMerge},
        {CMD_BUILD_BRIDGE, &KVORMapWin::prepareBridge},
        {CMD_BUILD_PILLBOX, &KVORMapWin::preparePillbox},
        {CMD_BUILD_ROAD, &KVORMapWin::prepareRoad},
        {CMD_JAMMING, &KVORMapWin::prepareJamming},
        {CMD_BOARD, &KVORMapWin::prepareBoardingAt},
        {CMD_AIR_DROP, &KVORMapWin::prepareAirDrop},
        {CMD_REMOVE_MINES, &KVORMapWin::prepareMines},
        {CMD_REMOVE_SEA_MINES, &KVORMapWin::prepareMines},
        {CMD_DISBAND, &KVORMapWin::prepareDisband},
        {CMD_STAND, &KVORMapWin::prepareStand},
        {CMD_CANCEL, &KVORMapWin::prepareCancel},
        {CMD_LAUNCH_MISSILE, &KVORMapWin::prepareMissile},
        {CMD_RESUPPLY, &KVORMapWin::prepareResupply},
    };
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    const Acting acting{
        code, side, troop, HexPos{m_col.load(), m_row.load()}, moved(), Troop(doc_, side, troop)};
    for (const Entry& entry : TABLE)
        if (entry.code == code) {
            (this->*entry.step)(acting);
            return;
        }
}

// Marks the troops that can be attacked from the order hex. The state is set before the
// availability test, so cancelStep can step back even if no target gets marked.
void KVORMapWin::prepareAttack(const Acting& p)
{
    m_state = kOrderAttackTargets;
    if (!isCommandAvailable(doc_, p.side, p.troop, p.at.col, p.at.row, CMD_STAND, false, true))
        return;
    // The weather keeps some kinds of weapon from firing at all.
    const WeaponInfo_t* w = p.t.Weapon(doc_);
    const int weather = doc_.turn().getWeather();
    const int group = w ? w->GetKindGroup() : -1;
    // Weapon group 0 is held back by weather feature 8 and group 4 by feature 16. The troop search
    // is then not run, and the loop below finds no hits.
    const bool grounded =
        (group == 0 && IsFeatureOnForLevel(8, weather)) || (group == 4 && IsFeatureOnForLevel(16, weather));
    KVORHexRangeCheckAttakingTroop check(doc_, p.side, p.troop, p.at.col, p.at.row, p.mv, m_weaponSlot);
    if (!grounded)
        check.runAround();
    for (int64_t packed : check.hits()) {
        // A hit holds the side code in bits 0-15 and the troop index in bits 16-31: 0x00050002 is
        // code 2, troop 5. Friendly and treaty sides get the mark 0x1000, others 0x0004.
        const int code2 = int(packed & 0xFFFF), index = int(uint32_t(packed) >> 16);
        const TroopRecord& target = Troop(doc_, code2, index);
        setHexMarks(doc_, target.col, target.row, isFriendlyOrTreaty(SideOfCode(code2)) ? 0x1000 : 0x0004);
    }
    // With a chosen weapon and the rule option on, land hexes are marked as targets too, provided
    // that the troop's range against layer 3 is more than 1.
    if (m_weaponSlot >= 0 && m_weaponSlot <= 4 && RuleOption(doc_, kOption47IndirectAtPoints)) {
        const int range = GetMaxRangeAgainstLayer(doc_, p.side, p.troop, 3);
        if (range > 1) {
            KVORHexRangeCheckIndirectLandTargetPos marks(doc_, p.side);
            marks.setMarkMode(true);
            marks.run(p.at.col, p.at.row, range);
        }
    }
    refresh();
}

// Looks at the first supply hex of the list and opens the armament dialog when that hex has
// exactly one source. With no source or several, the order state stays untouched.
void KVORMapWin::prepareArmamentChange(const Acting& p)
{
    std::vector<HexPos> hexes = rules_->listArmamentSupplyHexes(p.at, p.mv);
    if (hexes.empty())
        return;
    const HexPos first = hexes.front();
    std::vector<uint32_t> src = rules_->listSupplySources(p.at, first, p.mv);
    if (src.size() == 1)
        chooseArmament(LowHalf(src[0]), HighHalf(src[0]));
}

// Sorts out which weapon destroys. A chosen slot goes straight to its targets. Otherwise the slots
// with a position to bomb from are counted: none or one needs no choice, and with two or more the
// outcome depends on whether the marks are being replayed.
void KVORMapWin::prepareDestroy(const Acting& p)
{
    if (m_weaponSlot != -1) {
        markDestroyTargets(m_weaponSlot);
        return;
    }
    std::vector<int> usable, kept;
    ListUsableSlots(doc_, usable, p.side, p.troop, p.mv ? 0x80 : 0, 0);
    for (int s : usable)
        if (rules_->hasBombPosition(s, p.at, p.mv))
            kept.push_back(s);
    if (kept.size() < 2) {
        clearHexMarks(doc_, TARGET_MARKS);
        markDestroyTargets(kept.empty() ? -1 : kept[0]);
    } else if (m_replaying) {
        // Replaying shows the targets of both weapon positions together. Each pass sets
        // m_weaponSlot and enters this step again through prepareCommand, where a slot other than
        // -1 takes the first branch, so the recursion ends after one level. The marks add up
        // because they are not cleared while replaying.
        for (int s : kept) {
            const int pos = doc_.getWeaponSlotIndex(p.side, p.troop, s);
            if (pos == 0 || pos == 1) {
                m_weaponSlot = pos;
                prepareCommand(CMD_DESTROY);
            }
        }
        m_weaponSlot = -1;
    } else {
        m_state = kOrderDestroyTargets;
        for (int s : kept) {
            const int pos = doc_.getWeaponSlotIndex(p.side, p.troop, s);
            // The screen is offered weapon choices 1 and 2 for slot positions 0 and 1; slots at
            // other positions are not offered.
            if (pos == 0 || pos == 1)
                SendScreenAnswer(WeaponChoiceAnswer{pos + 1});
        }
        clearHexMarks(doc_, MOVE_MARKS);
    }
}

void KVORMapWin::prepareSelfDestruct(const Acting& p)
{
    // Counts the side's valid troops that have a character. A count of 1 asks the last-troop
    // question, which takes precedence over the one about victory conditions, so at most one of
    // the two is shown.
    int withCharacter = 0;
    for (int i = 0; i < TroopCount(doc_, p.side); ++i) {
        const TroopRecord& o = Troop(doc_, p.side, i);
        if (o.IsValid() && o.HasCharacter())
            ++withCharacter;
    }
    const char* question = nullptr;
    if (withCharacter == 1)
        question = "自爆攻撃を行います。\n最後の部隊ですがよろしいですか？";
    else if (rules_->isConditionTroop(p.side, p.troop))
        question = "自爆攻撃を行います。\n勝敗条件が設定されていますがよろしいですか？";
    // Anything but Yes stops here, before state and marks change. This is stricter than
    // confirmFire and executeCommand, which stop on a No.
    if (question && messageBox(boxText(question, -1).c_str(), "確認", 4) != BOX_YES)
        return;
    m_state = kOrderSelfDestructTargets;
    for (uint32_t v : rules_->listSelfDestructTargets(p.at, true)) {
        const TroopRecord& target = Troop(doc_, LowHalf(v), HighHalf(v));
        setHexMarks(doc_, target.col, target.row,
                    isFriendlyOrTreaty(SideOfCode(LowHalf(v))) ? 0x1000 : 0x0004);
    }
    refresh();
}

// Serves repair and strengthen, told apart by p.code. Without targets the state stays as it was,
// but the movement marks still go unless the marks are being replayed.
void KVORMapWin::prepareRepair(const Acting& p)
{
    clearHexMarks(doc_, TARGET_MARKS);
    std::vector<HexPos> targets = rules_->listRepairTargets(p.at, p.code == CMD_STRENGTHEN);
    if (!targets.empty()) {
        m_state = kOrderRepairTargets;
        for (HexPos hex : targets)
            setHexMarks(doc_, hex.col, hex.row, 0x0400);
        refresh();
    }
    if (!m_replaying)
        clearHexMarks(doc_, MOVE_MARKS);
}

// Occupies the base on the order hex. A base of a friendly side asks first, and the preset answer
// 1 leaves without a command.
void KVORMapWin::prepareOccupy(const Acting& p)
{
    const int b1 = HexBaseNo(doc_, p.at.col, p.at.row);
    if (b1 > 0) {
        const int o = Base(doc_, b1 - 1).owner1 - 1;
        if (o >= 0 && o != p.side && IsFriendly(doc_, p.side, o)) {
            int answer = 0;
            request(QuestionAnswer{14}, answer, 1, true);
            if (answer == 1)
                return;
        }
    }
    executeCommand(CMD_OCCUPY, 0, 0);
}

// Commands that need no target: carried out at once.
void KVORMapWin::prepareAtOnce(const Acting& p)
{
    executeCommand(p.code, 0, 0);
}

void KVORMapWin::prepareMerge(const Acting& p)
{
    std::vector<HexPos> partners = rules_->listMergePartners(p.at);
    // Set while partners are shown; executeCommand puts it back to 0, and so does cancelStep when
    // it takes off a waypoint.
    m_replaying = partners.empty() ? 0 : 1;
    clearHexMarks(doc_, TARGET_MARKS);
    if (!partners.empty()) {
        m_state = kOrderMergePartners;
        for (HexPos hex : partners)
            setHexMarks(doc_, hex.col, hex.row, 0x0800);
        refresh();
    }
}

void KVORMapWin::prepareBridge(const Acting&)
{
    markBridgeStarts();
}

void KVORMapWin::preparePillbox(const Acting& p)
{
    executeCommand(CMD_BUILD_PILLBOX, int(PackHex(p.at.col, p.at.row)), 0);
}

void KVORMapWin::prepareRoad(const Acting& p)
{
    // CMD_MOVE is just the fallback here: executeCommand replaces it with the screen's current
    // code when that is above 99.
    executeCommand(CMD_MOVE, int(PackHex(p.at.col, p.at.row)), int(PackHex(p.at.col, p.at.row)));
}

// Marks the area that the jamming slot covers around the order hex. A troop without such a slot
// keeps its state and marks.
void KVORMapWin::prepareJamming(const Acting& p)
{
    const int slot = p.t.FindKind10Slot(doc_);
    if (slot < 0)
        return;
    m_state = kOrderJammingArea;
    clearHexMarks(doc_, MOVE_MARKS);
    const WeaponInfo_t* w = p.t.Weapon(doc_);
    KVORHexRangeTargetFrame frame(doc_);
    frame.setMarkBits(0x0800);
    frame.run(p.at.col, p.at.row, w ? ArmsRange(doc_, *w, slot) : 0);
    refresh();
}

void KVORMapWin::prepareBoardingAt(const Acting& p)
{
    prepareBoarding(p.at);
}

void KVORMapWin::prepareAirDrop(const Acting& p)
{
    // The order hex goes back to the troop's own position, because the drop hexes are listed from
    // there.
    m_col = p.t.col;
    m_row = p.t.row;
    markAirDropHexes();
}

// If the troop's own hex is the single candidate, there is nothing to choose and the command runs
// at once. Other results, a single hex elsewhere included, wait for a click.
void KVORMapWin::prepareMines(const Acting& p)
{
    std::vector<HexPos> mines = rules_->listMineHexes(p.at, p.code == CMD_REMOVE_SEA_MINES);
    if (mines.size() == 1 && mines[0].col == p.at.col && mines[0].row == p.at.row) {
        executeCommand(p.code, int(PackHex(p.at.col, p.at.row)), 0);
    } else {
        m_state = p.code == CMD_REMOVE_MINES ? kOrderLandMines : kOrderSeaMines;
        for (HexPos hex : mines)
            setHexMarks(doc_, hex.col, hex.row, 0x0800);
        refresh();
    }
}

void KVORMapWin::prepareDisband(const Acting&)
{
    int answer = 0;
    request(QuestionAnswer{16}, answer, 1, true);
    if (answer != 0) {
        // This state exists for the call that follows: cancelStep ignores states it does not list,
        // so the refusal needs one that it accepts.
        m_state = kOrderDisbandDeclined;
        cancelStep();
    } else {
        executeCommand(CMD_DISBAND, 0, 0);
    }
}

void KVORMapWin::prepareStand(const Acting&)
{
    // Set before the call, since executeCommand looks at the screen's code ahead of its own
    // argument.
    screen_.code = CMD_MOVE;
    executeCommand(CMD_MOVE, 0, 0);
}

void KVORMapWin::prepareCancel(const Acting&)
{
    cancelStep();
}

// One fireable slot goes straight to its targets. None reports how many turns remain until the
// nearest slot is ready and steps back. With several, nothing is marked here and the state stays.
void KVORMapWin::prepareMissile(const Acting& p)
{
    std::vector<int> slots;
    p.t.ListFireableSlots(doc_, true, slots, p.mv);
    if (slots.size() == 1) {
        markFireTargets(slots[0]);
    } else if (slots.empty()) {
        const std::string fmt =
            ConvertTextLossy(TextCode::Cp932, TextCode::Utf8, "射撃可能まで、後 %d ターン必要です。");
        char text[160];
        std::snprintf(text, sizeof text, fmt.c_str(), p.t.MinSlotWait(doc_));
        messageBox(text, "報告", 0);
        cancelStep();
    }
}

void KVORMapWin::prepareResupply(const Acting& p)
{
    // A troop that is carried, in a base or within reach of a base's supply needs no choice. For
    // others, the six neighbours and, as d = 6, the troop's own hex are searched for service
    // troops; two or more of them must be chosen from, while one or none runs the command
    // directly.
    if (!p.t.IsCarried() && !p.t.IsInBase() && !rules_->canBaseResupplyTroop(p.at)) {
        std::vector<HexPos> servers;
        for (int d = 0; d < 7; ++d) {
            const HexPos n = d < 6 ? Neighbour(doc_, p.at.col, p.at.row, d) : p.at;
            if (IsInsideMap(doc_, n.col, n.row) && rules_->hasServiceTroopAt(n))
                servers.push_back(n);
        }
        if (servers.size() > 1) {
            m_state = kOrderResupplyHexes;
            for (HexPos hex : servers)
                setHexMarks(doc_, hex.col, hex.row, 0x0800);
            refresh();
        }
    }
    // The state itself tells whether a choice is pending, so the command is held back while
    // resupply hexes are shown.
    if (m_state != kOrderResupplyHexes)
        executeCommand(CMD_RESUPPLY, 0, 0);
}

// Boards at once when there is a single provider and no follow-up command. Otherwise the player
// picks from a list of carriers, where the answer may also mean carrying on with the follow-up
// command in m_nextCode.
void KVORMapWin::prepareBoarding(HexPos at)
{
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    std::vector<uint32_t> providers = rules_->listServiceProviders(at);
    if (providers.size() == 1 && m_nextCode == -1) {
        executeCommand(CMD_BOARD, LowHalf(providers[0]), HighHalf(providers[0]));
        inputPhase(cmdresult::ACTED, 0);
        return;
    }
    std::vector<uint32_t> list = rules_->listCarriers(at);
    list.insert(list.begin(), PackHalves(0x8000, 0));
    m_pickMode = 2;
    // Popups are held off while the list is open, and the former value is put back at the end. The
    // early return above comes before this exchange, so it has nothing to restore; a new return
    // below would have to.
    const uint8_t popups = rules_->popupAllowed.exchange(0);
    clearHexMarks(doc_, 0x00FF);
    const int kind = m_nextCode == CMD_OCCUPY ? 13 : m_nextCode == CMD_STOW ? 14 : 27;
    const uint32_t answer = askList(list, 2, kind);
    const int low = LowHalf(answer), high = HighHalf(answer);
    // Read before the follow-up command runs, so it tells whether the troop had acted already. The
    // branch for a chosen carrier reads it again afterwards.
    const bool acted = Troop(doc_, side, troop).HasActed();
    // Low half 8 with high half -1 is the answer for going on without a carrier. It counts when a
    // follow-up code is waiting; without one it falls to the next branch.
    if (low == 8 && high == -1 && m_nextCode != -1) {
        screen_.note(m_nextCode == CMD_OCCUPY ? "message-list 15 4" : "message-list 15 9");
        // Copied first, because executeCommand sets m_nextCode back to -1 while the command runs.
        const int next = m_nextCode;
        prepareCommand(next);
        if (acted)
            inputPhase(cmdresult::ACTED, 0);
        m_nextCode = -1;
    } else if (low == -1 || low == 8 || high == -1) {
        screen_.note("timer 1 200");
    } else {
        screen_.note("message-list 15 10");
        onCandidateChosen(low, high);
        if (Troop(doc_, side, troop).HasActed())
            inputPhase(cmdresult::ACTED, 0);
    }
    rules_->popupAllowed = popups;
}

// --- Execution ---

void KVORMapWin::executeCommand(int code, int a, int b)
{
    screen_.closeForecast();
    // The screen's letter is its command item (100 + item); a resupply keeps
    // its code, since its item's letter reads as the strengthen command.
    if (screen_.currentCode() > 99 && code != CMD_RESUPPLY)
        code = screen_.currentCode();
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    // Destroy packs the hex into a, while repair and strengthen pass column and row separately.
    // Column 12, row 7 arrives for destroy as 0x0007000C.
    if (code == CMD_DESTROY)
        screen_.unitPanel(a & 0xFFFF, int(uint32_t(a) >> 16));
    else if (code == CMD_OCCUPY)
        screen_.unitPanel(m_col, m_row);
    else if (code == CMD_REPAIR || code == CMD_STRENGTHEN)
        screen_.unitPanel(a, b);
    // The result dialog describes the target's terrain as it was before.
    if (code == CMD_DESTROY)
        screen_.rememberHexLand(a & 0xFFFF, int(uint32_t(a) >> 16));
    else if (code == CMD_OCCUPY)
        screen_.rememberHexLand(m_col, m_row);
    else if (code == CMD_REPAIR || code == CMD_STRENGTHEN)
        screen_.rememberHexLand(a, b);
    if (code == CMD_SELF_DESTRUCT) {
        const int t = SideOfCode(LowHalf(uint32_t(a)));
        const char* question = nullptr;
        // The treaty is tested before the alliance, so a side with both gets the treaty question.
        // A No returns before m_ordering is cleared, so cancelStep still finds the order open.
        if (hasTreaty(side, t))
            question = "%s の部隊へ自爆攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？";
        else if (t != side && IsFriendly(doc_, side, t))
            question =
                "%s の部隊へ自爆攻撃を行います。\n締結している全ての同盟が破棄されますが、よろしいですか？";
        const bool stopped = question && messageBox(boxText(question, t).c_str(), "攻撃確認", 4) == BOX_NO;
        clearHexMarks(doc_, 0x0003);
        if (stopped) {
            cancelStep();
            return;
        }
    }
    m_ordering = 0;
    // An order given by hand replaces the troop's standing automatic order.
    if (rules_->hasAutoOrder(side, troop))
        rules_->clearAutoOrder(side, troop);
    const HexPos to{m_col.load(), m_row.load()};
    const TroopRecord& t = Troop(doc_, side, troop);
    // The troop counts as away when it has waypoints, even if these lead back to its own hex.
    // Armament change and missile launch then go through the move; transform, disband and resupply
    // run in place regardless.
    const bool away = rules_->waypointCount() > 0 || t.col != to.col || t.row != to.row;
    if ((code == CMD_CHANGE_ARMAMENT || code == CMD_LAUNCH_MISSILE) && !away)
        rules_->walkRouteInPlace(code, a, b);
    else if (code == CMD_TRANSFORM || code == CMD_DISBAND || code == CMD_RESUPPLY)
        rules_->walkRouteInPlace(code, a, b);
    else
        rules_->moveTroopToHex(to, code, a, b, m_moveFirst != 0);
    rules_->endHumanCommand(code);
    rules_->orderActive = 0;
    PostScreenAnswer(OrderEndedAnswer{});
    // Back to the starting values only after the command has run, since the steps above still
    // depend on the order's fields. The saved marks are emptied too, so that a later restore
    // cannot bring back this order's marks.
    m_weaponSlot = -1;
    m_choice = 1;
    m_replaying = 0;
    m_nextCode = -1;
    clearSavedMarks();
    m_declined = 0;
    screen_.resetPanel();
    if (code == CMD_DESTROY || code == CMD_REPAIR || code == CMD_STRENGTHEN || code == CMD_OCCUPY || code == CMD_BUILD_BRIDGE || code == CMD_BUILD_PILLBOX || code == CMD_BUILD_ROAD)
        if (KVORMainWindow* w = GetAppMainWin())
            w->postUnitInfoRefresh();
    // A disbanded troop must not be looked up again, so the triggers below are skipped for it.
    if (code == CMD_DISBAND || !screen_.present.load())
        return;
    const TroopRecord& after = Troop(doc_, side, troop);
    screen_.notifyTrigger(2, troop, side + 1, after.col, after.row);
    // Trigger 11 needs the base to belong to the acting side by now: side 2 is stored as owner 3.
    // An occupation that has not changed the owner raises trigger 2 alone.
    if (code == CMD_OCCUPY) {
        const int b1 = HexBaseNo(doc_, after.col, after.row);
        if (b1 > 0 && Base(doc_, b1 - 1).owner1 == side + 1)
            screen_.notifyTrigger(11, after.GetCharacterIndex(), side + 1, Base(doc_, b1 - 1).land, b1 - 1);
    }
}

// --- Cancel step ---

void KVORMapWin::cancelStep()
{
    const int state = m_state;
    switch (state) {
    case kOrderAirDropChosen:
        rules_->clearRoute();
        // The order hex must be restored before markAirDropHexes, which lists the drop hexes from
        // it and sets the state back.
        m_col = m_savedCol;
        m_row = m_savedRow;
        m_moveFirst = 0;
        m_weaponSlot = -1;
        clearHexMarks(doc_, TARGET_MARKS);
        markAirDropHexes();
        return;
    case kOrderBridgeEnds:
        clearHexMarks(doc_, 0x0800);
        markBridgeStarts();
        return;
    case kOrderAttackTargets:
    case kOrderMergePartners:
    case kOrderFireTargets:
    case kOrderDestroyTargets:
    case kOrderBridgeStarts:
    case kOrderResupplyHexes:
    case kOrderRepairTargets:
    case kOrderState9:
    case kOrderStarted:
    case kOrderDestinationChosen:
    case kOrderAirDropHexes:
    case kOrderSupplyHex:
    case kOrderLandMines:
    case kOrderSeaMines:
    case kOrderSelfDestructTargets:
    case kOrderDisbandDeclined:
    case kOrderJammingArea:
        break;
    // Idle and the command without target end up here; neither has a step to take back.
    default:
        return;
    }
    const int side = rules_->actingSide(), troop = rules_->actingTroop();
    if (rules_->waypointCount() > 0) {
        // Checked before the removal, while the automatic route's single point is still counted.
        if (rules_->autoMovePointCount() == 1 && rules_->hasAutoOrder(side, troop))
            rules_->showAutoRoute();
        int col = 0, row = 0;
        rules_->removeWaypoint(col, row);
        m_col = col;
        m_row = row;
        // The chosen weapon is dropped only when the waypoint itself was being taken back. Leaving
        // a target display keeps it.
        if (state == kOrderStarted)
            m_weaponSlot = -1;
        clearHexMarks(doc_, TARGET_MARKS);
        m_replaying = 0;
        m_state = kOrderStarted;
    } else if (state == kOrderDestinationChosen) {
        m_state = kOrderStarted;
        if (rules_->hasAutoOrder(side, troop))
            rules_->showAutoRoute();
        rules_->refreshMoveRange();
    } else {
        endOrderState();
    }
}

// Ends the order without a command: code 0 goes to the rules, and the screen gets the same notice
// as after an executed order.
void KVORMapWin::endOrderState()
{
    m_weaponSlot = -1;
    rules_->endHumanCommand(0);
    m_ordering = 0;
    rules_->orderActive = 0;
    PostScreenAnswer(OrderEndedAnswer{});
}

// --- Weapon choice and preparing again ---

void KVORMapWin::onWeaponChoice(int c)
{
    m_choice = c;
    clearHexMarks(doc_, TARGET_MARKS);
    const int slot = m_weaponSlot, state = m_state;
    m_replaying = 1;
    if (c == weaponchoice::MERGE) {
        prepareCommand(CMD_MERGE);
    } else if (c == weaponchoice::ATTACK) {
        prepareCommand(slot >= 0 && slot <= 4 ? CMD_ATTACK + slot : CMD_ATTACK);
    } else if (c == weaponchoice::DESTROY) {
        prepareCommand(CMD_DESTROY);
    } else if (c == weaponchoice::CLEAR_MARKS) {
        // The mask takes the low mark bits, 0x0004 among them; 0x0200 and the marks above it stay.
        clearHexMarks(doc_, 0x00FF);
    }
    m_weaponSlot = slot;
    m_state = state;
    m_replaying = 0;
}

// Shows another command's marks after saving the present ones for restoreMarks. The slot is put
// back because prepareDestroy may leave it at -1. Unlike onWeaponChoice, this does not restore
// m_state.
void KVORMapWin::prepareAgain(int code, int slot)
{
    saveMarks();
    m_weaponSlot = slot;
    const int kept = m_weaponSlot;
    m_replaying = 1;
    clearHexMarks(doc_, TARGET_MARKS);
    prepareCommand(code);
    m_weaponSlot = kept;
    m_replaying = 0;
}

// --- Saved marks ---

void KVORMapWin::fitSavedMarks()
{
    // The map may have changed size since the copy was made: a copy of
    // another size starts again from zero, never read or written past.
    const int w = MapWidth(doc_), h = MapHeight(doc_);
    // Width and height are compared as well as the length: 40 x 30 and 30 x 40 both hold 1200
    // entries, but a hex would have a different index in each.
    if (w != m_savedWidth || h != m_savedHeight || m_savedMarks.size() != size_t(w) * size_t(h)) {
        m_savedWidth = w;
        m_savedHeight = h;
        m_savedMarks.assign(size_t(w) * size_t(h), 0);
    }
}

void KVORMapWin::saveMarks()
{
    fitSavedMarks();
    const int w = m_savedWidth, h = m_savedHeight;
    // Row by row: on a map 40 wide, column 3 of row 2 is entry 83. restoreMarks has to use the
    // same formula.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            m_savedMarks[size_t(c + r * w)] = HexMarkWord(doc_, c, r);
}

// Puts the saved copy back. If the map has changed size since, fitSavedMarks has zeroed the copy,
// and this clears the marks of the whole map.
void KVORMapWin::restoreMarks()
{
    fitSavedMarks();
    const int w = m_savedWidth, h = m_savedHeight;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // All 16 bits go first, so that marks set after the copy was made do not survive.
            clearHexMarksAt(doc_, c, r, 0xFFFF);
            const uint16_t v = m_savedMarks[size_t(c + r * w)];
            if (v)
                setHexMarks(doc_, c, r, v);
        }
}

// Zeroes the entries but keeps the size, so a restore after this leaves the map without marks.
void KVORMapWin::clearSavedMarks()
{
    std::fill(m_savedMarks.begin(), m_savedMarks.end(), uint16_t(0));
}

// --- Special troop choice ---

void KVORMapWin::chooseSpecialTroop(int col, int row)
{
    const int side = rules_->actingSide();
    std::vector<uint32_t> list{PackHalves(0x8000, 0)};
    std::vector<TroopRef> troops;
    ListBaseOccupants(doc_, col, row, troops);
    ListHexTroops(doc_, col, row, troops);
    for (const TroopRef& r : troops) {
        const WeaponInfo_t* w = TroopWeapon(doc_, r.side, r.index);
        if (r.side == side && w && (w->number == 4998 || w->number == 4999))
            list.push_back(PackHalves(r.side, r.index));
    }
    const uint32_t answer = askList(list, 4, 26);
    // Low half 8 with a high half other than -1 and -2 switches the input to deployment; other
    // answers leave the phase as it is.
    if (LowHalf(answer) == 8 && HighHalf(answer) != -1 && HighHalf(answer) != -2)
        inputPhase(cmdresult::DEPLOYMENT, 0);
}

} // namespace ov::rules
