// CSceneMain: the one 3D battle scene. It holds the battle tables and the
// four weapon category lists, and the set-up block (ZezoZovevSetup) the host
// window writes before the scene starts. Its play-back is a stand-in for now:
// the scene counts its frames and, with the end-at-loop switch on, finishes
// once it has played its length (1 frame unless set).
//
// The weapon lookups (GetUnitSoundNo, GetArmamentHitType, GetWeaponLayerNo)
// answer from the registered game document (model GetGameDocument).
#pragma once

#include "battle3d/battle_tables.h"
#include "engine/core/engine_scene.h"

#include <cstdint>

// The scene's set-up, per side (0 attacker, 1 defender) and for the scene.
struct ZezoZovevSetup
{
    int32_t gameWeapon[2] = {0, 0};
    int32_t partIndex[2] = {-1, -1};
    int32_t terrain[2] = {0, 0};
    int32_t unitCount[2] = {0, 0};
    int32_t destroyedCount[2] = {0, 0};
    int32_t damagedCount[2] = {0, 0};
    int32_t weather = 0;   // 0 day, 1 night
    int32_t timeOfDay = 0; // 1 day, 5 night
    int32_t endAtLoop = 0; // finish at the first wrap of the play-back
    int32_t finished = 0;  // written by the scene
};

class CSceneMain : public CVScene
{
public:
    static constexpr int CLASS_AIR = 0, CLASS_GROUND = 1, CLASS_SEA = 2, CLASS_UNDERWATER = 3;

    // The one scene, made on first use (scene number -1, group -1). Every
    // call marks it kept, so a list that drops it releases it instead.
    static CSceneMain& GetInstance();

    ~CSceneMain() override;

    int Init() override;
    int Update() override;
    int Exit() override;

    ZezoZovevSetup& Setup() { return setup_; }
    battle3d::BattleDataTables& Tables() { return *tables_; }

    void LoadDataTables();
    void BuildWeaponCategoryLists();
    void ReleaseWeaponCategoryLists();
    const CVList& CategoryList(int cls) const { return lists_[cls]; }
    // Altitude class 0-3 of a game weapon; -1 for a layer outside 0-5. The
    // first argument is not used.
    static int GetLayerCategory(int unused, int gameWeapon);
    // Position, in the list of the weapon's class, of the element for the
    // weapon-table index; -1 when there is none.
    int GetCategoryListIndex(int tableIndex, int gameWeapon) const;

    // Stand-in play-back: frames the scene plays before it wraps (at least 1).
    void SetPlaybackLength(int frames) { length_ = frames < 1 ? 1 : frames; }
    int PlayedFrames() const { return played_; }

private:
    CSceneMain();
    void Advance();
    battle3d::BattleDataTables* tables_;
    CVList lists_[battle3d::CATEGORY_CLASSES];
    ZezoZovevSetup setup_;
    int length_ = 1;
    int played_ = 0;
};

// The unit sound 33-40 of a game weapon by its kind (the weapon's unit
// type); the game document reads 9999 as 3873 and an unknown number as its
// first weapon. Without a document the kind is unknown (35).
int GetUnitSoundNo(int gameWeapon, int classification);
int UnitSoundOfKind(int kind, int classification);
// -1 for a negative slot or without a document, else the hit type (kind)
// of the armament in that slot.
int GetArmamentHitType(int gameWeapon, int slot);
// The weapon's altitude layer 0-5; -1 without a document.
int GetWeaponLayerNo(int gameWeapon);
// The engine's debug-text callback of the battle: where and in which colour
// the text goes (x, y in 1280 x 720; channels 0-255). Printing does nothing
// on this platform.
struct ZezoZovevTextPlace
{
    int x = 0, y = 0;
    uint32_t colour = 0;
};
ZezoZovevTextPlace ZezoZovevTextPlacement(int x, int y, float r, float g, float b, float a);
// The font manager's text callback form (x and y taken as integers).
void ZezoZovevDebugText(const char* text, float x, float y, float r, float g, float b, float a, int flag);
