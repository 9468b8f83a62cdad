// What the tactical screen asks of its heads-up windows: the thinking
// indicator (child 4), the information panel with the HQ map (child 1), the
// land panel (63), the operator panel (64), the selection panel (65) and the
// hex command result (66). The windows live in the areas above the tactical
// map and implement these; the screen's own per-frame share of the heads-up
// display is TacHudState below.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::ui { class UIPlayer; }
namespace ov::rules {
struct ZezoZovevRecord;
}

namespace ov::tactics {

class TacThinkingPort
{
public:
    virtual ~TacThinkingPort() = default;
    virtual void SetPassive(bool passive) = 0;
    virtual void SetProgress(int percent, int side) = 0;
    virtual bool IsPassive() const = 0;
};

class TacInfoPanelPort
{
public:
    virtual ~TacInfoPanelPort() = default;
    // The HQ map's minimap is built again from the document.
    virtual void RebuildMiniMap() = 0;
    // The HQ map's information block; a negative percent hides the gauge.
    // The HQ map opens first when it was closed.
    virtual void ShowThinking(int side, int percent) = 0;
    // The unit table's side (its selection is cleared).
    virtual void SetSide(int side) = 0;
    // The unit table steps to the previous or next troop (optionally over
    // troops that have acted).
    virtual void SelectPrevious(bool skipActed) = 0;
    virtual void SelectNext(bool skipActed) = 0;
    // The unit table's selection: the troop on the hex (again only when the
    // hex changed or the document asks to reselect), the troop of a key
    // (side code, troop index), or none.
    virtual void SelectTroopAtHex(int col, int row) = 0;
    virtual void SelectTroopByKey(int sideCode, int index) = 0;
    virtual void ClearSelection() = 0;
};

class TacLandInfoPort
{
public:
    virtual ~TacLandInfoPort() = default;
    virtual void ShowHex(int col, int row) = 0;
    virtual bool IsClosed() const = 0;
};

class TacSelectingPort
{
public:
    virtual ~TacSelectingPort() = default;
    // Whether anything is shown for the hex (or for the highlighted troop).
    virtual bool ShowForHex(int col, int row) = 0;
    // A hangar unit of the corps (by its slot) in place of a troop.
    virtual bool ShowCorpsUnit(int sideCode, int hangarUnit) = 0;
};

class TacOperatorPort
{
public:
    virtual ~TacOperatorPort() = default;
    // The screen has not yet given the operator's name and picture.
    virtual bool IsOperatorPending() const = 0;
    // Name (Shift-JIS) and portrait number; clears the pending flag.
    virtual void SetOperator(const char* name, int portrait) = 0;
    // A speech text (Shift-JIS); callable from any thread.
    virtual void ShowMessage(const char* text) = 0;
    // The officer's spoken line of that text; callable from any thread, it
    // plays on the main thread with the text it belongs to.
    virtual void PlayVoice(int officer, int line) = 0;
};

class TacCommandResultPort
{
public:
    virtual ~TacCommandResultPort() = default;
    // Both may be called on the thread that carries out the command.
    virtual void RememberHexLand(int col, int row) = 0;
    virtual void ShowHexCommand(int command, int side, int troop, int col, int row) = 0;
};

class TacRealFightPort
{
public:
    virtual ~TacRealFightPort() = default;
    // The fight the overlay shows when it opens, and whether each half
    // (attacker, defender) scored a critical hit.
    virtual void SetFight(const ov::rules::ZezoZovevRecord& record, bool criticalAttacker,
                          bool criticalDefender) = 0;
    virtual bool IsOpen() const = 0;
};

// A child whose layouts are drawn apart from its window (hiding the window
// leaves them on the screen): the thinking display hides them itself.
class TacLayoutHolder
{
public:
    virtual ~TacLayoutHolder() = default;
    // Appends the layouts the window owns (none may be null).
    virtual void AppendLayouts(std::vector<ov::ui::UIPlayer*>& out) const = 0;
};

// The screen's share of the heads-up display.
struct TacHudState
{
    // The thinking display: on, and the children and the layouts it hid.
    bool thinkingDisplay = false;
    std::vector<int> thinkingHidden;
    std::vector<ov::ui::UIPlayer*> thinkingHiddenLayouts;
    // The strip's and the footer's layouts hidden under the 3D fight.
    bool stripFooterHidden = false;
    std::vector<ov::ui::UIPlayer*> stripFooterHiddenLayouts;
    // The troop the unit table marked (-1, -1 none); the selection panel
    // shows it in place of the cursor hex.
    int highlightSide = -1, highlightIndex = -1;
    // The cursor hex the heads-up windows were last filled for.
    int col = -2, row = -2;
    bool refresh = true;
    // The side the unit table was last given.
    int panelSide = -1;
    // The real fight waiting for the 3D view, and the frames the overlay is open.
    const ov::rules::ZezoZovevRecord* fight = nullptr;
    int overlayFrames = 0;
};

// The platform's thinking-display flag: set while the screen shows only the
// map and the thinking indicator.
bool IsThinkingDisplayOn();
void SetThinkingDisplayFlag(bool on);

}  // namespace ov::tactics
