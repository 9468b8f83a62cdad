// The real port of a human side's input: document, pieces, windows and the
// map command window (the window number the map command thread announced).
#include "tactics/screen/tac_human_port.h"

#include "model/game_document.h"
#include "model/hex_map.h"
#include "platform/p_message.h"
#include "rules/command_rules.h"
#include "rules/doc_adapter.h"
#include "rules/framework/main_window.h"
#include "rules/framework/zq_framework.h"
#include "rules/mapwin/map_win.h"
#include "rules/troop_queries.h"
#include "tactics/action_unit.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/tac_accessors.h"

#include <chrono>
#include <thread>

std::recursive_mutex& MapCommandHandlerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// The map command window takes a clicked hex (1204) in its second word and
// every other value in its first.
WPARAM FirstWord(uint32_t message, uint32_t value)
{
    return message == 1204 ? 0 : WPARAM(value);
}

LPARAM SecondWord(uint32_t message, uint32_t value)
{
    return message == 1204 ? LPARAM(value) : 0;
}

// The answer callback of the platform's messages: only the answer code is read.
void AnswerCallback(int, UINT, uintptr_t data, LRESULT)
{
    GPlayer::OnMapCommandAnswer(int(data));
}

} // namespace

TacHumanPort::TacHumanPort(GMainWinTactics& screen, ov::model::KVORDocument& doc, GPlayer& player)
    : screen_(screen), doc_(doc), player_(player)
{
}

GOActionUnit* TacHumanPort::Piece() const
{
    return static_cast<GOActionUnit*>(player_.GetSelectedUnit());
}

bool TacHumanPort::IsInside(int col, int row) const
{
    return doc_.map().isInsideMap(col, row);
}

int TacHumanPort::CountVisibleAt(int side, int col, int row) const
{
    GUnitGroup* group = player_.GetUnitGroup();
    int n = 0;
    for (int i = 0; group && i < group->GetCount(); ++i) {
        GOUnit* piece = group->At(i);
        if (!piece || piece->IsRemoved() || !piece->IsOnMap() || piece->GetColumn() != col ||
            piece->GetRow() != row)
            continue;
        if (piece->GetSide() == side ||
            ov::rules::IsTroopVisibleToSide(doc_, side, piece->GetSide(), piece->GetTroopIndex()))
            ++n;
    }
    return n;
}

int TacHumanPort::Phase() const
{
    return doc_.turn().phase().GetPhase();
}

bool TacHumanPort::SideInPlay(int side) const
{
    return doc_.sides().isSideInPlay(side);
}

uint16_t TacHumanPort::HexMarks(int col, int row) const
{
    return IsInside(col, row) ? doc_.map().getHexMark(col, row) : 0;
}

int TacHumanPort::HexBase(int col, int row) const
{
    return IsInside(col, row) ? doc_.map().getHexBaseNo(col, row) : 0;
}

bool TacHumanPort::CanEnterBase(int side, int index, int col, int row) const
{
    return ov::rules::canTroopEnterBaseAt(doc_, side, index, col, row);
}

bool TacHumanPort::CanOccupy(int side, int index, int col, int row) const
{
    return ov::rules::canTroopOccupyAt(doc_, side, index, col, row, false);
}

void TacHumanPort::ActingTroop(int* side, int* index) const
{
    // The troop whose command is being given is the map command thread's.
    ov::rules::KVORMainWindow* w = ov::rules::GetAppMainWin();
    if (auto* map = w ? dynamic_cast<ov::rules::KVORMapWin*>(w->getSubWindow()) : nullptr) {
        *side = map->rules().actingSide();
        *index = map->rules().actingTroop();
        return;
    }
    tacdoc::getActingTroop(side, index);
}

bool TacHumanPort::RuleOption1() const
{
    return doc_.turn().getRuleOption(1) != 0;
}

int TacHumanPort::ValidTroops(int side) const
{
    return doc_.sides().countValidTroops(side);
}

void TacHumanPort::SetEndRequest(bool secondFlag)
{
    tacdoc::setEndRequest(1);
    if (secondFlag)
        tacdoc::setEndRequestB(1);
}

bool TacHumanPort::SelectTroop(int side, int index)
{
    // The screen's group keeps every troop's piece by side and index; the
    // player's own group is a filtered copy without those tables.
    GUnitGroup* group = screen_.UnitGroup();
    GOUnit* piece = group ? group->FindByTroop(side, index) : nullptr;
    return piece && player_.GPlayerBase::SelectUnit(piece);
}

void TacHumanPort::ForgetPiece()
{
    player_.ClearSelectedUnit();
}

int TacHumanPort::PieceCol() const
{
    return Piece() ? Piece()->GetColumn() : -1;
}

int TacHumanPort::PieceRow() const
{
    return Piece() ? Piece()->GetRow() : -1;
}

int TacHumanPort::PieceLayer() const
{
    return Piece() ? Piece()->GetLayer() : 0;
}

bool TacHumanPort::PieceAnimating() const
{
    return Piece() && Piece()->IsAnimatingAlt();
}

bool TacHumanPort::PieceActed() const
{
    return Piece() && Piece()->GetSnapshot().HasActed();
}

bool TacHumanPort::PieceGone() const
{
    return Piece() && Piece()->IsRemoved();
}

void TacHumanPort::PieceClearMoveSteps()
{
    if (Piece())
        Piece()->ClearMoveSteps();
}

void TacHumanPort::PieceStepBack()
{
    if (Piece())
        Piece()->StepBack();
}

bool TacHumanPort::PieceRestoreSavedPos()
{
    return Piece() && Piece()->RestoreSavedPos();
}

void TacHumanPort::ExecuteCommand(const GPlayerCommand& command)
{
    OrderRecord order;
    order.kind = command.kind;
    order.piece = Piece();
    order.route = command.route;
    player_.ExecuteCommand(order);
}

void TacHumanPort::ShowCommandMenu(int, int)
{
    if (AWindow* menu = screen_.FindChild(2))
        menu->SetVisible(true);
}

void TacHumanPort::OpenWarning(int message)
{
    screen_.OnMessage(0, 1198, uintptr_t(message), 0);
}

void TacHumanPort::OpenUnitDialog(bool lastUnit)
{
    if (AWindow* dialog = screen_.FindChild(lastUnit ? 40 : 39))
        dialog->SetVisible(true);
}

void TacHumanPort::SendMap(uint32_t message, uint32_t value)
{
    // The map command thread may hold the lock while it sends to this thread
    // and waits: those sends run here until the lock is free.
    std::recursive_mutex& lock = MapCommandHandlerLock();
    while (!lock.try_lock()) {
        PMessage m;
        while (p_peek_message(&m, -1, 0, 0, PM_REMOVE))
            p_dispatch_message(&m);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard guard(lock, std::adopt_lock);
    p_send_message(MapCommandValue(), message, FirstWord(message, value), SecondWord(message, value));
}

void TacHumanPort::PostMap(uint32_t message, uint32_t value)
{
    p_post_message(MapCommandValue(), message, FirstWord(message, value), SecondWord(message, value));
}

void TacHumanPort::PostMapWithAnswer(uint32_t message, uint32_t value, int answer)
{
    p_post_message_callback(MapCommandValue(), message, FirstWord(message, value), SecondWord(message, value),
                            AnswerCallback, uintptr_t(answer));
}

void TacHumanPort::SendApp(uint32_t message, intptr_t value)
{
    ov::rules::KVORMainWindow* w = ov::rules::GetAppMainWin();
    // The ends of the human turn and of the production wait are the engine
    // window's own messages.
    if (w && (message == 1140 || message == 1141))
        ov::rules::ForwardToMainWindow(0, message, WPARAM(value), 0);
    else if (w)
        w->sendMessage(message, WPARAM(value), 0);
    else
        screen_.OnMessage(0, message, uintptr_t(value), 0);
}

void TacHumanPort::Notify(int commandId)
{
    doc_.events().applyListIfEnabled({15, commandId, 0, 0, 0});
}

void TacHumanPort::PauseAfterPost()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
}
