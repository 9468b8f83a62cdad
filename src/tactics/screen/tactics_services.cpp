// What the tactical screen offers the windows over the map: hiding and
// showing its children around a window of their own, the key-assignment
// frame, the map cursor, and the notifications of the command menu, the
// cursor window and the unit dialogs that become input of the human side.
#include "tactics/screen/tactics_screen.h"

#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/side_record.h"
#include "platform/p_message.h"
#include "tactics/screen/tac_human_port.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"

namespace {

constexpr int HIDEABLE_CHILDREN = 75; // ids 0-74

} // namespace

void GMainWinTactics::HideChildWindows()
{
    hiddenBits_.fill(0);
    for (int id = 0; id < HIDEABLE_CHILDREN; ++id)
        if (AWindow* w = FindChild(id); w && w->IsVisible()) {
            w->SetVisible(false);
            hiddenBits_[size_t(id / 8)] |= uint8_t(1u << (id % 8));
        }
    childrenHidden_ = true;
}

void GMainWinTactics::RestoreChildWindows()
{
    for (int id = 0; id < HIDEABLE_CHILDREN; ++id)
        if (hiddenBits_[size_t(id / 8)] & (1u << (id % 8)))
            if (AWindow* w = FindChild(id))
                w->SetVisible(true);
    childrenHidden_ = false;
}

int GMainWinTactics::HideChildrenToList()
{
    hiddenList_.clear();
    for (int id = 0; id < HIDEABLE_CHILDREN; ++id)
        if (AWindow* w = FindChild(id); w && w->IsVisible()) {
            w->SetVisible(false);
            hiddenList_.push_back(id);
        }
    return int(hiddenList_.size());
}

void GMainWinTactics::RestoreChildrenFromList()
{
    for (int id : hiddenList_)
        if (AWindow* w = FindChild(id))
            w->SetVisible(true);
}

void GMainWinTactics::ShowKeyAssignFrame(bool show)
{
    if (show != keyAssignHidden_)
        return; // already so
    keyAssignHidden_ = !show;
    if (AWindow* frame = FindChild(tacchild::KEY_ASSIGN)) {
        if (show)
            frame->Open(0);
        else
            frame->Close(0);
    }
}

void GMainWinTactics::SetKeyAssignText(uint32_t textId)
{
    if (FindChild(tacchild::KEY_ASSIGN))
        keyAssignText_ = textId;
}

bool GMainWinTactics::IsStartMenuVisible()
{
    AWindow* menu = FindChild(tacchild::START_MENU);
    return menu && menu->IsVisible();
}

bool GMainWinTactics::GetCursorHex(int* col, int* row)
{
    TacStandinMapWindow* map = MapWindow();
    if (!map)
        return false;
    map->GetCursor(col, row);
    return true;
}

void GMainWinTactics::SetCursorHex(int col, int row)
{
    MoveCursorTo(col, row, 0);
}

bool GMainWinTactics::IsCurrentSideInPlay() const
{
    return doc_ && doc_->sides().isSideInPlay(currentSide_);
}

void GMainWinTactics::OnCommandMenuNotify(int item)
{
    GPlayer* p = CurrentPlayer();
    if (!p)
        return;
    // Commands that work on the route's end let the map command thread
    // set its marks there first.
    if (item == 3 || item == 5 || item == 10 || item == 14) {
        std::lock_guard guard(MapCommandHandlerLock());
        p_send_message(MapCommandValue(), 1245, 0, 0);
    }
    const int code = CommandOfMenuItem(item);
    p->Input({code >= 0 ? code : 1, 0, 0, 0});
}

void GMainWinTactics::OnCursorWindowNotify(int value)
{
    int col = -1, row = -1;
    if (value != 0 || !GetCursorHex(&col, &row))
        return;
    if (GPlayer* p = CurrentPlayer())
        p->Input({4, col, row, 0});
}

void GMainWinTactics::PostDialogAnswer(int value)
{
    if (GPlayer* p = CurrentPlayer())
        p->Input({37, value, 0, value});
}

void GMainWinTactics::SetCommandLetterOfItem(int item)
{
    // Item n is letter 100 + n; without a usable item the route letter.
    const int letter = item >= 0 && item < 20 ? 100 + item : 100;
    if (TacHumanPort* port = ports_[size_t(currentSide_ & 7)].get())
        port->SetCurrentLetter(letter);
}

void GMainWinTactics::ShowHudWindows(bool show)
{
    if (show != hudHidden_)
        return; // already so
    hudHidden_ = !show;
    AWindow* panel = FindChild(tacchild::PANEL);
    AWindow* inner = panel ? panel->FindChild(1) : nullptr;
    if (!show) {
        for (int id : {63, 64, 65})
            if (AWindow* w = FindChild(id))
                w->Close(0);
        if (inner)
            inner->Close(0);
        return;
    }
    for (int id : {63, 65})
        if (AWindow* w = FindChild(id))
            w->Open(0);
    if (inner)
        inner->Open(0);
}

void GMainWinTactics::OnTurnEndNotify(int value)
{
    if (value != 0 || !doc_)
        return;
    // The game ends by withdrawal: the interrupt byte of the phase record
    // and the side's result words say so, then the turn ends.
    doc_->turn().phase().bytes[9] = 3;
    doc_->sides().getSide(currentSide_ & 7).SetWords58(3, -1);
    RequestTurnEnd();
    RequestTurnEnd();
}
