// Unit pieces: GUnitInfo keeps a snapshot of a troop and a copy of its weapon
// so the map can draw and query the piece without reaching into the document
// every frame; GOUnit is the drawable piece (a map object and a GUnitInfo)
// with its action state, idle animation, shadow, plate, effect, member-count
// digits and marks.
#pragma once

#include "app/gdraw.h"
#include "model/weapon_info.h"
#include "tactics/effects.h"
#include "tactics/map_object.h"

#include <array>
#include <cstdint>

namespace ov::model {
struct TroopRecord;
}

namespace ov::tactics {

class GUnitGroup;

// Frames between two steps of a waiting troop's bob, shared by every troop
// of the kind (Animate's argument is the map's frame count).
constexpr int BOB_PERIOD_FOOT = 4;
constexpr int BOB_PERIOD_VEHICLE = 8;

// Values copied from the troop at each Refresh.
struct UnitSnapshot
{
    uint16_t presence = 0;
    uint16_t weaponNo = 0;
    uint8_t col = 0, row = 0;
    uint8_t armamentSet = 0;
    std::array<uint8_t, 5> slotAmmo{};
    uint16_t fuel = 0;
    uint16_t flags = 0; // bit 0 acted, 0x2 carried, 0x4 carries others, 0x8 in base, 0x40, 0x200 automatic
    uint16_t memberNumber = 0; // character number + 1; 0 none
    std::array<uint16_t, 8> cargo{};
    std::array<uint8_t, 10> memberStrengths{};
    uint8_t memberCount = 0;
    uint16_t valueD = 0; // the first of the further values (0: the piece may stand for its hex)
    uint8_t nameFlag = 0;
    const char* name = nullptr;
    uint8_t automatic = 0; // not copied: written into the troop's flag 0x200
    ov::model::WeaponInfo_t weapon;

    bool HasActed() const { return flags & 0x1; }
    bool CarriesTroops() const { return flags & 0x4; }
    bool IsFree() const { return !(flags & (0x2 | 0x8 | 0x4000)); }
    bool IsActiveOnMap() const { return presence == 1 && !(flags & 0x40); }
    int CountLiveMembers() const;
    int GetSlotAmmo(int slot) const { return (slot >= 0 && slot < 5) ? slotAmmo[size_t(slot)] : 0; }
};

// A unit's spoken lines: the voice file name of each situation, or none.
// The demo troops bring none, so no unit speaks yet; the operations that read
// a table work unchanged once one is given.
struct VoiceTable
{
    static constexpr int SITUATIONS = 16;
    std::array<const char*, SITUATIONS> names{};

    const char* GetName(int n) const { return (n >= 0 && n < SITUATIONS) ? names[size_t(n)] : nullptr; }
    bool HasEntry(int n) const { return GetName(n) && *GetName(n); }
    bool HasAnyEntry() const
    {
        for (int n = 0; n < SITUATIONS; ++n)
            if (HasEntry(n))
                return true;
        return false;
    }
};

class GUnitInfo
{
public:
    virtual ~GUnitInfo() = default;
    virtual void Reset();
    virtual void Release() {}
    virtual bool Attach(ov::model::TroopRecord* troop, int side, int troopIndex);
    virtual bool Refresh();
    // Index of the (n+1)-th weapon slot loaded in the current armament set; -1 when fewer.
    int GetLoadedSlotIndex(int n) const;
    // How many loaded slots come before the slot; -1 when it is not loaded.
    int GetLoadedSlotOrdinal(int slot) const;
    int GetSlotLayerValue(int slot, int layer) const;
    int GetSlotParam8(int slot) const;
    int GetSlotFlag2(int slot) const;
    int GetLayer() const { return snapshot_.weapon.layer; }
    int GetWeaponKind() const;
    ov::model::TroopRecord* GetTroop() const { return troop_; }
    const UnitSnapshot& GetSnapshot() const { return snapshot_; }
    UnitSnapshot& Snapshot() { return snapshot_; }
    int GetTroopIndex() const { return troopIndex_; }
    int GetSide() const { return side_; }
    void SetSide(int side) { side_ = side; }
    // The side when it is 1-7, else 0.
    int GetSideOrZero() const { return (side_ >= 1 && side_ <= 7) ? side_ : 0; }
    int GetColumn() const { return snapshot_.col; }
    int GetRow() const { return snapshot_.row; }
    virtual int GetSelectedSlot() const { return -1; }
    virtual const VoiceTable* GetVoiceTable() const { return nullptr; }
    bool IsOnMap() const;
    static int GetKindCode(int unitKind);

protected:
    ov::model::TroopRecord* troop_ = nullptr;
    UnitSnapshot snapshot_;
    int troopIndex_ = -1;
    int side_ = 0;
};

class GOUnit : public GMapObject, public GUnitInfo
{
public:
    GOUnit();
    // GUnitInfo
    void Reset() override;
    void Release() override;
    bool Attach(ov::model::TroopRecord* troop, int side, int troopIndex) override;
    bool Refresh() override;
    // GMapObject
    void Animate(int arg) override;
    void Draw(ov::app::GDraw* draw, bool dim) override;
    void SetHexPosPacked(uint32_t packed, int level) override;

    bool IsPlacedOnMap(bool strict) const;
    bool IsHexRepresentative() const;
    void PlaceAt(int col, int row);
    virtual void SetMotion(int kind);
    virtual void SetAction(int action);
    virtual bool EndAction();
    void StartEffect(int kind);
    ov::app::GImage* GetUnitImage() const { return GetUnitImageFor(1); }
    ov::app::GImage* GetUnitImageFor(int flag) const;
    ov::app::GImage* GetPlateImage() const;
    void MirrorPlacement();
    // Plays the line of the situation from the voice table; nothing without one.
    void PlayVoice(int situation) const;
    // The line of a hit (actions 9, 10) or of the destruction (13); false
    // when nothing was played.
    bool PlayActionVoice(int action) const;
    bool IsRemoved() const { return removed_; }
    void MarkRemoved() { removed_ = true; }
    void ReleaseFromPool() { inUse = false; }
    // Picture index 0-53; -1 for none.
    int GetImageIndex(int flag) const;
    int GetMemberIndex() const { return int(snapshot_.memberNumber) - 1; }
    bool HasShadow() const { return UnitImageHasShadowFor(GetImageIndex(1)); }
    bool IsHostileToView() const;
    int GetUnitId() const { return unitId_; }
    void SetUnitId(int id) { unitId_ = id; }
    void SetGroup(GUnitGroup* group);
    GUnitGroup* GetGroup() const { return group_; }
    bool CanAct() const { return !snapshot_.HasActed() && snapshot_.memberNumber > 0; }
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int i) { groupIndex_ = i; }
    void SetExcluded(bool on) { excluded_ = on; }
    bool IsExcluded() const { return excluded_; }
    void PlaceAtTroop() { PlaceAt(snapshot_.col, snapshot_.row); }
    virtual bool IsHexTop() const { return hexTop_; }
    void UpdateHexTop();
    void UpdateSideVisibility();
    bool IsVisibleToSide(int side) const { return side >= 0 && side < 8 && visible_[size_t(side)]; }
    bool IsFootKind() const;
    bool MatchesTargetKind(int code, const GOUnit& other) const;
    bool IsEnemyOf(const GOUnit& other) const;
    bool IsWaiting() const { return action_ == 1 || action_ == 2; }
    bool IsIdle() const { return action_ == 0; }
    bool IsDying() const { return action_ == 13; }
    bool IsHit() const { return action_ == 9 || action_ == 10 || IsDying(); }
    bool IsAnimating() const { return !IsIdle() && !IsWaiting(); }
    // Steps the idle cycle; true when a cycle has finished. clock: the map's
    // frame count (the argument of Animate), which a looping cycle follows.
    bool StepIdleAnimation(int clock, bool loop);
    // The frame of the looping idle cycle (the bob) at the map's frame count.
    int SharedIdleFrame(int clock) const;
    // Draws the troop's name with the text drawer when it shows one.
    void DrawName(void (*drawText)(float x, float y, const char* text, void* context), void* context) const;

    int GetAction() const { return action_; }
    int GetPreviousAction() const { return previousAction_; }
    int GetMotion() const { return motion_; }
    bool IsActionEnded() const { return actionEnded_; }
    GOShadow* GetShadow() const { return shadow_; }
    GOShape* GetPlate() const { return plate_; }
    GOEffect* GetEffect() const { return effect_; }
    const ov::app::DrawPacket& SpritePacket() const { return sprite_; }
    const ov::app::DrawPacket& DigitPacket(int i) const { return digits_[i & 1]; }
    const ov::app::DrawPacket& MarkPacket() const { return mark_; }
    // Bob of the sprite in this frame (pixels).
    int CurrentBob() const;

    bool inUse = false;

protected:
    static bool UnitImageHasShadowFor(int index);
    void ForgetFinishedEffect();

    int unitId_ = 0;
    int groupIndex_ = 0;
    GUnitGroup* group_ = nullptr;
    bool removed_ = false;
    bool excluded_ = false;
    bool hexTop_ = false;
    std::array<uint8_t, 8> visible_{};
    int motion_ = 1;
    int action_ = 1;
    int previousAction_ = 1;
    bool actionEnded_ = false;
    GOShadow* shadow_ = nullptr;
    GOShape* plate_ = nullptr;
    GOEffect* effect_ = nullptr;
    ov::app::DrawPacket sprite_{};
    ov::app::DrawPacket digits_[2]{};
    ov::app::DrawPacket mark_{};
};

}  // namespace ov::tactics
