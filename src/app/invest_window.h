// GWinExtend: the investment window. The player walks the investment rows
// (three shown at a time) and raises a levelled row a step or flips a switch
// row, each step paid from the corps' funds; START confirms (asking first
// when money was spent), × leaves (asking first when something changed).
#pragma once

#include "app/gwindow.h"

#include <string>

namespace ov::app {

class GDialog;

constexpr int EXTEND_ROWS_SHOWN = 3;

// The funds the window spends: the document's corps funds.
int GetCorpsFunds();
void SetCorpsFunds(int funds);

class GWinExtend : public GWindow
{
public:
    enum State
    {
        Idle = 0,
        Opening = 1,
        Input = 2,
        Closing = 3,
    };
    GWinExtend(int width, int height, int x, int y) : GWindow(width, height, x, y) {}
    ~GWinExtend() override = default;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int mode) override;
    void Close(int mode) override;
    void OnChildNotify(int id, int value) override;
    void OnCreate() override;

    // -1 not enough funds (undone), 0 nothing (locked row or last level), 1 changed.
    int RaiseCurrent();
    int GetSwitchCost(int row) const;
    // The price of the row's next step (0 for none).
    int NextPrice(int row) const;
    int CurrentRow() const { return scroll_ + cursor_; }
    int GetCursor() const { return cursor_; }
    int GetScroll() const { return scroll_; }
    int GetTotal() const { return total_; }
    int GetFundsLeft() const { return fundsLeft_; }
    bool IsChanged() const { return changed_; }
    int GetState() const { return state_; }
    const std::string& GetMessage() const { return message_; }
    const std::string& GetHelpLine() const { return help_; }
    // The pad handling with a pad record's pressed and held words.
    void Handle(uint32_t pressed, uint32_t held);

private:
    void Leave();
    void UpdateHelpLine();
    GDialog* Dialog(int id);

    bool closed_ = false;
    int state_ = Idle;
    int slide_ = 0;
    int cursor_ = 0;
    int scroll_ = 0;
    bool changed_ = false;
    int fundsLeft_ = 0;
    int total_ = 0;
    std::string message_;
    std::string help_;
};

}  // namespace ov::app
