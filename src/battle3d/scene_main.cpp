// The battle scene object, its category lists and the weapon lookups.
#include "battle3d/scene_main.h"

#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/weapon_info.h"
#include "platform/draw/draw_array.h"
#include "platform/shell_services.h"

#include <string>

using namespace ov::platform;
using namespace ov::core;

namespace ov::battle3d {

// Keeps the single battle scene with its tables, sorts the battle weapons into four altitude-class
// lists and answers weapon lookups from the game document. LoadDataTables has to run before
// BuildWeaponCategoryLists, which reads the table's weapon numbers, and GetCategoryListIndex
// searches the lists built there. Without a registered document each class is -1, so the lists
// come out empty. The event sink is shared by the whole program, and errors pass through it too.
CSceneMain& CSceneMain::GetInstance()
{
    static CSceneMain scene;
    scene.SetKept(true);
    return scene;
}

CSceneMain::CSceneMain() : CVScene(-1, -1), tables_(new BattleDataTables())
{
    // Overrides the field's default of 0, so that before the first battle the scene reads as
    // finished.
    setup_.finished = 1;
}

CSceneMain::~CSceneMain()
{
    ReleaseWeaponCategoryLists();
    delete tables_;
}

void CSceneMain::LoadDataTables()
{
    tables_->Load();
}

int CSceneMain::GetLayerCategory(int, int gameWeapon)
{
    switch (GetWeaponLayerNo(gameWeapon)) {
    case 0:
    case 1:
    case 2:
        return CLASS_AIR;
    case 3:
        return CLASS_GROUND;
    case 4:
        return CLASS_SEA;
    case 5:
        return CLASS_UNDERWATER;
    default:
        return -1;
    }
}

void CSceneMain::BuildWeaponCategoryLists()
{
    // Emptied first, so a repeated build does not add the weapons twice.
    ReleaseWeaponCategoryLists();
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        const int number = tables_->weapon[i].number;
        // The battle weapon number doubles as the game weapon it is classed by.
        const int cls = GetLayerCategory(0, number);
        // The class alone does not reject empty records, because the document answers an unknown
        // number with its first weapon; the number must be tested too.
        if (cls < 0 || number <= 0)
            continue;
        auto* e = new CVParamList();
        e->SetUserValue(static_cast<uint32_t>(number));
        e->SetSortKey(static_cast<float>(number));
        // Sorting moves the element away from its table order, so the table index travels with it.
        e->index = i;
        lists_[cls].AddTail(e);
    }
    for (CVList& list : lists_)
        list.Sort();
}

void CSceneMain::ReleaseWeaponCategoryLists()
{
    for (CVList& list : lists_)
        list.RemoveAll(-1);
}

int CSceneMain::GetCategoryListIndex(int tableIndex, int gameWeapon) const
{
    const int cls = GetLayerCategory(0, gameWeapon);
    if (cls < 0)
        return -1;
    int position = 0;
    // Counts in sorted order, so the position is only valid until the next build. If the elements
    // hold indexes 12, 3 and 7, table index 7 gives 2. Only the game weapon's class is searched,
    // so an entry listed under another class gives -1.
    for (CVListBase* e = lists_[cls].GetFirst(); e; e = e->GetNext(), ++position)
        if (static_cast<CVParamList*>(e)->index == tableIndex)
            return position;
    return -1;
}

namespace {

BattleEventSink g_eventSink = nullptr;

} // namespace

void SetBattleEventSink(BattleEventSink sink)
{
    g_eventSink = sink;
}

void ReportBattleEvent(const std::string& line)
{
    if (g_eventSink)
        g_eventSink(line);
}

void ReportBattleError(const std::string& text)
{
    // Sent before the message box, so a tool has the error even while the box waits for an answer.
    ReportBattleEvent("error=" + text);
    CVApp* app = CVApp::GetCurrent();
    ShellMessageBox(app ? app->GetWindow() : nullptr, text.c_str(), "ERROR", 0);
}

namespace {

const ov::model::WeaponInfo_t* LookUpWeapon(int gameWeapon)
{
    const ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    // The pointer refers to the document's own data; callers must not free it or keep it beyond
    // the document.
    return doc ? &doc->tables().getWeaponInfo(gameWeapon) : nullptr;
}

} // namespace

int UnitSoundOfKind(int kind, int classification)
{
    // With both ends checked here, the tests below need only upper bounds: kind 10 passes 8, stops
    // at 13 and gives 37, and 20 and 21 fall through to 40. The classification matters only for
    // kinds 0 and 1.
    if (kind < 0 || kind > 21)
        return 35;
    if (kind <= 1)
        return classification == 4 ? 34 : 33;
    if (kind == 2)
        return 35;
    if (kind <= 8)
        return 36;
    if (kind <= 13)
        return 37;
    if (kind <= 16)
        return 38;
    if (kind <= 19)
        return 39;
    return 40;
}

int GetUnitSoundNo(int gameWeapon, int classification)
{
    const ov::model::WeaponInfo_t* w = LookUpWeapon(gameWeapon);
    return UnitSoundOfKind(w ? w->unitType : -1, classification);
}

int GetArmamentHitType(int gameWeapon, int slot)
{
    if (slot < 0)
        return -1;
    const ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return -1;
    return doc->tables().getWeaponInfo(gameWeapon).GetSlotArmsKind(*doc, slot);
}

int GetWeaponLayerNo(int gameWeapon)
{
    const ov::model::WeaponInfo_t* w = LookUpWeapon(gameWeapon);
    return w ? w->GetLayerNo() : -1;
}

ZezoZovevTextPlace ZezoZovevTextPlacement(int x, int y, float r, float g, float b, float a)
{
    ZezoZovevTextPlace p;
    // Multiplied before dividing, since 450 / 1280 alone would be 0 in integers. The point 640,
    // 360 becomes 225 + 7 = 232 and 121 + 15 = 136.
    p.x = x * 450 / 1280 + 7;
    p.y = y * 242 / 720 + 15;
    // Alpha is the top byte and red the lowest: r 255, g 128, b 0, a 255 gives 0xFF0080FF.
    // Fractions are dropped, and a channel above 255 would spill into its neighbour.
    p.colour = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(g) << 8 |
               static_cast<uint32_t>(r);
    return p;
}

void ZezoZovevDebugText(const char* text, float x, float y, float r, float g, float b, float a, int)
{
    const ZezoZovevTextPlace p = ZezoZovevTextPlacement(static_cast<int>(x), static_cast<int>(y), r, g, b, a);
    p_debug_print(p.x, p.y, p.colour, text, 0.65f);
}

}  // namespace ov::battle3d
