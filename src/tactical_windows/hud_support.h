// What the heads-up windows share: texts of the message tables by id, the
// gauge object names of the eight sides, pictures set into layout objects
// and the map icons of troops and weapons from the screen's icon sheet.
#pragma once

#include <cstdint>

namespace ov::ui { class UIBaseObject; }
namespace ov::ui { class UIPlayer; }
namespace ov::model {
struct TroopRecord;
}

namespace ov::tactical_windows {

namespace hud {

// The text of the id in the loaded message tables; "" when none.
const char* Text(uint32_t id);
// "BLUE_GAUGE" ... "MAGENTA_GAUGE" for sides 0-7; null outside.
const char* SideGaugeName(int side);
// Loads the picture and sets it into the object; a texture the object
// refuses is released again. False when nothing was set.
bool SetPicture(ov::ui::UIBaseObject* object, const char* path);
// The 24 x 24 map icon of a troop (row by side) or of a weapon (row given)
// set as the object's picture rectangle; false without the icon sheet.
bool SetTroopIcon(ov::ui::UIBaseObject* object, int sideCode, int troop);
bool SetWeaponIcon(ov::ui::UIBaseObject* object, int row, int weapon);
// The armament icon of a weapon slot ("/UI/ICN/ARM/ICN_ARM_%03d.QVA" by the
// slot armament's kind + 1); false for an empty slot or a missing picture.
bool SetArmamentIcon(ov::ui::UIBaseObject* object, int weapon, int slot);
// A member's unit picture and its outline by the weapon's unit-icon number
// ("UI/ICN/WEP_SLG/UNIT_%05d.QVA", "UI/ICN/WEP_SLG/UNIT_LINE_%05d.QVA").
void SetUnitPictures(ov::ui::UIBaseObject* unit, ov::ui::UIBaseObject* outline, int iconNumber);
// A heads-up panel's layout wakes (its input stays off: the panels take none);
// its opening animation plays only when the panel comes from the closed state.
void WakePanel(ov::ui::UIPlayer* layout, bool fromClosed);
// The cells of a list object (its direct children, in order), at most max.
int Cells(ov::ui::UIBaseObject* list, ov::ui::UIBaseObject** cells, int max);
// The troop's name (Shift-JIS), "" for none.
const char* TroopName(const ov::model::TroopRecord& troop);

} // namespace hud

// The level-up effect of the battle screen (its child 74) as the result
// re-show plays it when it closes: a level change is waiting to be shown.
class LevelUpEffectPort
{
public:
    virtual ~LevelUpEffectPort() = default;
    virtual bool Pending() const = 0;
    virtual void Play() = 0;
};

// The selection panel of the battle screen (its child 65) as the stack popup
// drives it: the troop the popup highlights is shown on the panel.
class SelectingTroopPort
{
public:
    virtual ~SelectingTroopPort() = default;
    virtual bool ShowTroop(int sideCode, int troop) = 0;
};

}  // namespace ov::tactical_windows
