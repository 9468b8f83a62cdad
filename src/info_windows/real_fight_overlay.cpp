/*
 * Takes a snapshot of a fight's two halves and writes it into two layouts, one for the figures and
 * one for the critical texts. SetFight must come before Open, because it fills halves_ from the
 * battle record and the game document, and Open wakes both layouts and calls Fill to copy halves_
 * into them. A later SetFight changes nothing on screen until Fill runs again.
 */
#include "info_windows/real_fight_overlay.h"

#include "app/layout_link.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "rules/battle/battle_record.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"

#include <cstring>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactical_windows;

namespace ov::info_windows {

namespace {

constexpr const char* FIGHT_LAYOUT = "UI/531_SLG_REAL_FIGHT.MNU";
constexpr const char* CRITICAL_LAYOUT = "UI/531_SLG_CRITICAL_EFTXT.MNU";
constexpr int FIGHT_LAYER = 5, CRITICAL_LAYER = 6;

// In these tables index 0 is the attacker and 1 the defender, the same order as record.side and
// halves_.
const char* const WEAPON_TEXT[2] = {"SLG_REAL_FIGHT_UNIT_NAME_ATTACK", "SLG_REAL_FIGHT_UNIT_NAME_DEFENSE"};
const char* const ARMS_TEXT[2] = {"SLG_REAL_FIGHT_ARMS_NAME_ATTACK", "SLG_REAL_FIGHT_ARMS_NAME_DEFENSE"};
const char* const LOST_TEXT[2] = {"SLG_RF_PER_NUM", "SLG_RF_PER_NUM_ENEMY"};
const char* const CRITICAL_TEXT[2] = {"RF_CRITICAL_EFTXT_SELF", "RF_CRITICAL_EFTXT_ENEMY"};

void CopyName(char (&out)[33], const std::array<char, ov::rules::kZezoNameBytes>& in)
{
    // Copies the whole array, so kZezoNameBytes must not exceed the 33 bytes of out. The zero at
    // index 32 ends a name that fills its field.
    std::memcpy(out, in.data(), in.size());
    out[32] = 0;
}

} // namespace

int RealFightLostPercent(int strengthSum, int strengthPerMember, int members)
{
    const int full = strengthPerMember * members;
    if (full <= 0)
        return -1;
    // The division drops the fraction, so the loss rounds up: a sum of 199 out of 200 gives 100 -
    // 99 = 1. A sum above the full strength gives a negative result, which SetFight hides just
    // like the -1.
    return 100 - strengthSum * 100 / full;
}

SLGZezoZovevUI::SLGZezoZovevUI() : GWindow(0, 0, 0, 0)
{
    layout_ = CreateLayoutOnLayer(FIGHT_LAYOUT, FIGHT_LAYER);
    critical_ = CreateLayoutOnLayer(CRITICAL_LAYOUT, CRITICAL_LAYER);
}

SLGZezoZovevUI::~SLGZezoZovevUI()
{
    DeleteLayout(layout_);
    DeleteLayout(critical_);
}

void SLGZezoZovevUI::SetFight(const ov::rules::ZezoZovevRecord& record, bool criticalAttacker,
                              bool criticalDefender)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    for (int h = 0; h < 2; ++h) {
        const ov::rules::ZezoZovevSideRecord& s = record.side[size_t(h)];
        Half& out = halves_[h];
        // Resets the half first, so that nothing of the previous fight stays when the troop test
        // below fails.
        out = Half();
        out.critical = h == 0 ? criticalAttacker : criticalDefender;
        out.slot = s.slot;
        CopyName(out.weaponName, s.weaponName);
        // The range tests must stand before getTroopChecked, as the && chain stops at the first
        // failure. Names, slot and critical flag are already set and remain in use for a half that
        // is no troop.
        CopyName(out.armsName, s.armsName);
        // A half that is no troop shows no strength.
        out.troop = doc && s.sideCode >= 0 && s.sideCode < 108 && s.troop >= 0 &&
                    doc->sides().getTroopChecked(s.sideCode, s.troop).IsValid();
        if (!out.troop)
            continue;
        // The current strength comes from the document at this moment, while the full strength
        // comes from the record. The percentage therefore depends on when SetFight is called.
        const int sum = doc->sides().getTroopChecked(s.sideCode, s.troop).SumMembers();
        out.lost = RealFightLostPercent(sum, s.strengthPerMember, s.fullMembers);
        out.lostShown = out.lost >= 0;
    }
}

void SLGZezoZovevUI::Open(int arg)
{
    GWindow::Open(arg);
    hud::WakePanel(layout_, true);
    hud::WakePanel(critical_, true);
    lastArg_ = arg;
    open_ = true;
    Fill();
}

void SLGZezoZovevUI::Close(int arg)
{
    GWindow::Close(arg);
    tacdlg::CloseLayout(layout_);
    tacdlg::CloseLayout(critical_);
    open_ = false;
}

void SLGZezoZovevUI::Fill()
{
    for (int h = 0; h < 2; ++h) {
        const Half& half = halves_[h];
        tacdlg::SetText(tacdlg::RootNamed(layout_, WEAPON_TEXT[h]), half.weaponName);
        UIBaseObject* arms = tacdlg::RootNamed(layout_, ARMS_TEXT[h]);
        // A negative slot means no weapon slot is in use, so the text is hidden instead of showing
        // an old name.
        tacdlg::Show(arms, half.slot >= 0);
        if (half.slot >= 0)
            tacdlg::SetText(arms, half.armsName);
        UIBaseObject* lost = tacdlg::RootNamed(layout_, LOST_TEXT[h]);
        tacdlg::Show(lost, half.lostShown);
        if (half.lostShown)
            tacdlg::SetNumber(lost, half.lost);
        tacdlg::Show(tacdlg::RootNamed(critical_, CRITICAL_TEXT[h]), half.critical);
    }
}

}  // namespace ov::info_windows
