// The real-fight hand-over on the tactical screen: message 1196 keeps the
// fight and gives its record to the forecast's result display; once the
// map is idle the fight goes to the 3D battle window (child 146), which
// signals the turn thread when it closes. Without that window the screen
// signals at once and the rules go on.
#include "tactics/screen/tactics_screen.h"

#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_com_manager.h"
#include "tactics/tactical_map.h"

using namespace ov::app;

namespace ov::tactics {

namespace {

// The screen as the 3D battle window sees it.
class TacticsBattleViewLink : public TacBattleViewScreen
{
public:
    explicit TacticsBattleViewLink(GMainWinTactics& screen, ov::model::KVORDocument* doc)
        : screen_(screen), doc_(doc)
    {
    }
    int DateTime() override { return screen_.GetDateRecord().time; }
    int DayLength() override { return doc_ ? doc_->map().mapHeader().GetDayLength() : 0; }
    AWindow* Screen() override { return &screen_; }
    AWindow* Child(int id) override { return screen_.FindChild(id); }
    void ShowHudWindows(bool show) override { screen_.ShowHudWindows(show); }
    void ShowKeyAssignFrame(bool show) override { screen_.ShowKeyAssignFrame(show); }
    void ShowStripAndFooter(bool show) override { screen_.ShowStripAndFooter(show); }

private:
    GMainWinTactics& screen_;
    ov::model::KVORDocument* doc_;
};

} // namespace

void GMainWinTactics::InstallBattleViewLink(GWindow* view)
{
    auto* target = dynamic_cast<TacBattleViewTarget*>(view);
    if (!target)
        return;
    if (!battleViewLink_)
        battleViewLink_ = std::make_unique<TacticsBattleViewLink>(*this, doc_);
    target->SetBattleScreen(battleViewLink_.get());
}

void GMainWinTactics::TakeRealFight(const ov::rules::ZezoZovevRecord* record, ov::model::zqCEvent* ev)
{
    // Without a record, or with one fight already kept (the sender waits for
    // each, so a second is a sender's fault), nothing is shown.
    if (!record || battleEvent_) {
        if (ev)
            ev->signal();
        return;
    }
    battleRecord_ = record;
    battleEvent_ = ev;
    if (auto* forecast = dynamic_cast<TacForecastResultTarget*>(FindChild(tacchild::FORECAST))) {
        forecast->SetResultMode(1);
        forecast->TakeBattleRecord(*record);
    }
}

void GMainWinTactics::RunBattleViewStep()
{
    if (!battleRecord_ && !battleEvent_)
        return;
    // The fight waits for the map: no piece on its way, no effect playing.
    if (TacticalMapScene* scene = Scene(); scene && !scene->map.AreEffectsIdle())
        return;
    const ov::rules::ZezoZovevRecord* record = battleRecord_;
    ov::model::zqCEvent* ev = battleEvent_;
    battleRecord_ = nullptr;
    battleEvent_ = nullptr;
    if (auto* view = dynamic_cast<TacBattleViewTarget*>(FindChild(tacchild::VIEW_3D))) {
        view->StartZezoZovev(record, ev);
        GWindow::SetMapUpdateFlag(false);
    } else if (ev) {
        ev->signal();
    }
}

void GMainWinTactics::ReleaseRealFights()
{
    if (battleEvent_) {
        ov::model::zqCEvent* ev = battleEvent_;
        battleEvent_ = nullptr;
        ev->signal();
    }
    battleRecord_ = nullptr;
    if (auto* view = dynamic_cast<TacBattleViewTarget*>(FindChild(tacchild::VIEW_3D)))
        view->ReleaseFight();
}

}  // namespace ov::tactics
