/*
 * Turns a weapon record into the numbered texts, colour marks and effect codes of a detail sheet,
 * and reads development trees and lays them out as character grids. BuildTexts wipes the whole
 * item array and refills it from the weapon, the game document and an optional comparison weapon;
 * BuildPackTexts then adds the ammunition, moves and fuel of the pack held in pack_, so it has to
 * run after BuildTexts. The free functions keep no state of their own: they pick words, codes and
 * pack values from their arguments. The development functions form a chain for a caller: bytes to
 * records, records to one tree, tree to grid. Words are written as UTF-8 literals and pass through
 * tacdlg::Sjis before they are stored as items.
 */
#include "info_windows/unit_info_detail.h"

#include <algorithm>
#include <cstdio>

#include "app/layout_link.h"
#include "engine/core/sjis.h"
#include "home/weapon_catalogue.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/sjis_text.h"
#include "model/troop_record.h"
#include "model/weapon_desc.h"
#include "model/weapon_info.h"
#include "tactical_windows/dialog_support.h"

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactical_windows;

namespace ov::info_windows {

namespace {

// Bytes, not characters: a full line holds 32 two-byte characters or 64 single-byte ones.
constexpr size_t UID_LINE_BYTES = 64;
// "、" and "。" in Shift-JIS.
constexpr uint8_t UID_COMMA[2] = {0x81, 0x41}, UID_STOP[2] = {0x81, 0x42};

// Assembles the value byte by byte, low byte first, so neither the alignment of the data nor the
// host's byte order matters.
uint16_t UidU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

} // namespace

// Each record is a two-byte tree number followed by ten four-byte nodes, 2 + 10 x 4 = 42 bytes.
// With 100 bytes of input the count is 2 and the last 16 bytes are never touched. Null data gives
// an empty list.
std::vector<DevelopRecord> ReadDevelopRecords(const uint8_t* data, size_t size)
{
    std::vector<DevelopRecord> out;
    if (!data)
        return out;
    const size_t count = size / DevelopRecord::kSize;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = data + i * DevelopRecord::kSize;
        DevelopRecord d;
        d.tree = UidU16(r);
        for (size_t k = 0; k < d.nodes.size(); ++k) {
            // The signed cast matters: stored 0xFFFF becomes -1, the end mark LayoutDevelopTree
            // tests for. The required value stays unsigned, 0 to 65535.
            d.nodes[k].weapon = int16_t(UidU16(r + 2 + 4 * k));
            d.nodes[k].required = UidU16(r + 4 + 4 * k);
        }
        out.push_back(d);
    }
    return out;
}

// Returns copies, so the result outlives the tables. The second table is searched only when no
// record of the first holds the weapon; the two are never merged.
std::vector<DevelopRecord> FindDevelopTree(const std::vector<DevelopRecord>& first,
                                           const std::vector<DevelopRecord>& second, int weapon)
{
    for (const std::vector<DevelopRecord>* table : {&first, &second}) {
        for (size_t i = 0; i < table->size(); ++i) {
            bool holds = false;
            // Empty nodes hold 0 and end marks -1, so without the weapon > 0 test a lookup of
            // either number would match filler instead of a weapon.
            for (const DevelopNode& n : (*table)[i].nodes)
                holds = holds || (weapon > 0 && n.weapon == weapon);
            if (!holds)
                continue;
            // The consecutive records with this tree number.
            const uint16_t tree = (*table)[i].tree;
            // Grows in both directions because the weapon may sit in any row of its tree. Only
            // neighbouring records join: one with the same tree number elsewhere in the table,
            // behind a different tree, is left out.
            size_t begin = i, end = i + 1;
            while (begin > 0 && (*table)[begin - 1].tree == tree)
                --begin;
            while (end < table->size() && (*table)[end].tree == tree)
                ++end;
            return std::vector<DevelopRecord>(table->begin() + long(begin), table->begin() + long(end));
        }
    }
    return {};
}

// Works row by row from the top, since each branch looks up into rows already filled. Records past
// the 24th are dropped, and unused cells stay blank.
DevelopTreeLayout LayoutDevelopTree(const std::vector<DevelopRecord>& tree, int (*currentOf)(int weapon))
{
    DevelopTreeLayout out;
    for (auto& row : out.grid)
        row.fill(' ');
    // Holds exactly kNodes characters, so the size check before the lookup keeps the index inside
    // the string.
    constexpr char kIndex[] = "0123456789ABCDEFGHIJKLMN";
    const size_t rows = std::min(tree.size(), size_t(DevelopTreeLayout::kRows));
    for (size_t r = 0; r < rows; ++r) {
        auto& row = out.grid[r];
        bool started = false;
        for (size_t k = 0; k < tree[r].nodes.size(); ++k) {
            const DevelopNode& n = tree[r].nodes[k];
            if (n.weapon == -1)
                break;
            if (n.weapon == 0)
                continue;
            // Only a row's first real node gets a connector, and only if empty nodes precede it. A
            // node in column 0 has no column to its left, and row 0 has nothing above.
            if (!started && k > 0 && r > 0) {
                // The branch hangs from the nearest row above with a node in the column before it.
                const size_t c = k - 1;
                size_t above = r;
                // Connectors count as see-through, so several branches can share one parent. With
                // a node at row 0, column 0 and rows 1 and 2 both starting in column 1, row 2
                // passes the "L" of row 1 and stops at the node in row 0.
                const auto passes = [](char ch) { return ch == ' ' || ch == '|' || ch == 'L'; };
                while (above > 0 && passes(out.grid[above - 1][c]))
                    --above;
                // Here above - 1 is the parent's row. If the search reached 0, the column holds no
                // node and no connector is drawn.
                if (above > 0) {
                    row[c] = 'L';
                    // Fills blanks only, so the "L" of an earlier branch in this column survives.
                    for (size_t between = above; between < r; ++between)
                        if (out.grid[between][c] == ' ')
                            out.grid[between][c] = '|';
                }
            }
            started = true;
            if (out.nodes.size() >= size_t(DevelopTreeLayout::kNodes))
                continue;
            row[k] = kIndex[out.nodes.size()];
            DevelopTreeNode node;
            node.weapon = n.weapon;
            node.required = n.required;
            node.current = currentOf ? currentOf(n.weapon) : 0;
            // Not capped: 150 of 200 gives 0.75, and 300 of 200 gives 1.5. The test for a positive
            // requirement also avoids dividing by zero.
            node.ratio = n.required > 0 ? float(node.current) / float(n.required) : 1.0f;
            out.nodes.push_back(node);
        }
    }
    return out;
}

// Reads up to length or the first zero byte, whichever comes first, so a fixed field filled to its
// end needs no terminator. The output is cleared even when the text is null.
void WrapWeaponDescription(const char* text, size_t length, StringList* lines)
{
    if (!lines)
        return;
    lines->clear();
    if (!text)
        return;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    std::string line;
    auto endLine = [&] {
        if (int(lines->size()) < GWinUnitInfoDetail::kDescriptionLines)
            lines->push_back(line);
        line.clear();
    };
    size_t i = 0;
    while (i < length && p[i] != 0 && int(lines->size()) < GWinUnitInfoDetail::kDescriptionLines) {
        const uint8_t b = p[i];
        if (b == '\r') {
            ++i;
            continue;
        }
        if (b == '\n') {
            endLine();
            ++i;
            continue;
        }
        // Two-byte characters are consumed whole below, so a trail byte of 0x5C, which Shift-JIS
        // allows, never reaches this test as a backslash.
        if (b == '\\' && i + 1 < length && p[i + 1] == 'n') {
            endLine();
            i += 2;
            continue;
        }
        // A lead byte at the very end or before a zero byte is taken as a single byte, which keeps
        // the read within length.
        const bool pair = ov::core::IsSjisLeadByte(b) && i + 1 < length && p[i + 1] != 0;
        const size_t width = pair ? 2 : 1;
        // The character that does not fit stays unconsumed and is read again on the emptied line,
        // so the loop still advances. A closing mark is the exception and can bring a line to 66
        // bytes.
        if (line.size() + width > UID_LINE_BYTES) {
            // A full line still takes a "、" or "。" that follows it.
            const bool closing = pair && p[i] == UID_COMMA[0] &&
                                 (p[i + 1] == UID_COMMA[1] || p[i + 1] == UID_STOP[1]);
            if (closing) {
                line.append(reinterpret_cast<const char*>(p + i), 2);
                i += 2;
            }
            endLine();
            continue;
        }
        line.append(reinterpret_cast<const char*>(p + i), width);
        i += width;
    }
    // Text that does not finish with a line break leaves its last line here.
    if (!line.empty())
        endLine();
}

void GWinUnitInfoDetail::OnCreate()
{
    pack_ = -1;
    SetVisible(false);
}

void GWinUnitInfoDetail::Open(int arg)
{
    GWindow::Open(arg);
    title_ = tacdlg::Sjis("兵器詳細");
}

// Argument order is the reverse of ColourMark's: CompareColour(compare, shown) gives the same
// colour as ColourMark(shown, compare), except that equal values give opaque black here and -1
// there.
uint32_t GWinUnitInfoDetail::CompareColour(int a, int b)
{
    if (a < b)
        return 0xFF0000FFu;
    if (b < a)
        return 0xFFFF0000u;
    return 0xFF000000u;
}

// The 64-bit result keeps -1 apart from every 32-bit colour value.
int64_t GWinUnitInfoDetail::ColourMark(int shown, int compare)
{
    if (shown == compare)
        return -1;
    return shown < compare ? int64_t(0xFFFF0000u) : int64_t(0xFF0000FFu);
}

const char* SheetUnitTypeWord(int unitType)
{
    static const char* const WORDS[48] = {
        "要撃機", "戦闘機", "戦闘攻撃機", "攻撃機", "VTOL", "爆撃機", "電子戦機", "早期警戒機", "偵察機", "対潜哨戒機",
        "輸送機", "給油機", "攻撃ﾍﾘ", "兵員輸送ﾍﾘ", "偵察ﾍﾘ", "対潜哨戒ﾍﾘ", "主力戦車", "歩兵戦闘車", "兵員輸送車",
        "偵察車", "戦車駆逐車", "自走砲", "牽引野砲", "自走ﾛｹｯﾄ砲", "対空車両", "牽引対空砲", "自走対空ﾐｻｲﾙ",
        "対空ﾐｻｲﾙ車両", "対艦ﾐｻｲﾙ車両", "弾道ﾐｻｲﾙ車両", "ﾚｰﾀﾞｰ車両", "補給車", "歩兵", "工作部隊", "司令部", "戦艦",
        "巡洋艦", "駆逐艦", "ﾌﾘｹﾞｰﾄ", "ｺﾙﾍﾞｯﾄ", "高速ﾐｻｲﾙ艇", "空母", "ﾍﾘ空母", "揚陸艦", "ﾎﾊﾞｰｸﾗﾌﾄ", "輸送艦",
        "補給艦", "潜水艦"};
    return unitType >= 0 && unitType < 48 ? WORDS[unitType] : "";
}

const char* SheetLayerWord(int layer)
{
    static const char* const WORDS[6] = {"超高空", "高空", "低空", "地上", "海上", "海中"};
    return layer >= 0 && layer < 6 ? WORDS[layer] : "";
}

// Bit 0x100 >> i belongs to word i, and higher bits win: 0x28 holds 0x20 and 0x08, and gives word
// 3, "重車両".
const char* SheetBoardingClassWord(int carrierClass)
{
    static const char* const WORDS[9] = {"艦載機", "水上機",   "小型水上機", "重車両",    "車両",
                                         "軽車両", "歩兵",     "小型艦",     "小型潜水艦"};
    for (int i = 0; i < 9; ++i)
        if (carrierClass & (0x100 >> i))
            return WORDS[i];
    return "";
}

// The last step reached decides: 72 passes 30, 40, 50, 60 and 70 and gives 5. Code 0 is a real
// code for 1 to 29, so callers must test for >= 0, not for non-zero.
int SheetPercentEffectCode(int percent)
{
    if (percent == 0)
        return -1;
    static const int STEPS[9] = {30, 40, 50, 60, 70, 75, 80, 90, 100};
    int code = 0;
    for (int i = 0; i < 9; ++i)
        if (percent >= STEPS[i])
            code = i + 1;
    return code;
}

// The order of collection is also the priority: once twelve codes are held, later ones are dropped
// silently, abilities first to suffer as they come last.
std::vector<SheetEffectCode> CollectSheetEffectCodes(const ov::model::WeaponInfo_t& weapon,
                                                     const ov::model::KVORDocument* doc)
{
    constexpr size_t MAX_CODES = 12;
    std::vector<SheetEffectCode> codes;
    auto add = [&codes](int code, int kind) {
        if (codes.size() < MAX_CODES)
            codes.push_back({code, kind});
    };
    // The first set bit of a run of bits, from the highest, gives first + its place.
    auto firstOf = [&add](int mask, int high, int count, int first) {
        // Each call yields at most one code, so a compartment gives up to four. A mask of 0x60
        // gives 72 from the first group and 73 from the second. Compartments that accept the same
        // class repeat the code.
        for (int i = 0; i < count; ++i)
            if (mask & (high >> i)) {
                add(first + i, 1);
                return;
            }
    };
    for (int c = 0; c < ov::model::kCargoCompartments; ++c) {
        if (weapon.cargoCapacity[c] == 0)
            continue;
        const int mask = weapon.cargoMask[c];
        firstOf(mask, 0x100, 3, 70);
        firstOf(mask, 0x20, 4, 73);
        firstOf(mask, 0x02, 1, 77);
        firstOf(mask, 0x01, 1, 78);
    }
    if (const int code = SheetPercentEffectCode(weapon.percentValue); code >= 0)
        add(code, 0);
    if (const int code = SheetSpecialEffectCode(weapon.weaponValue3); code >= 0)
        add(code, 0);
    for (int code : SheetAbilityCodes(weapon, doc))
        add(code, 0);
    return codes;
}

// The upper limit keeps results at 36 or below, clear of the ability codes that start at 37.
int SheetSpecialEffectCode(int specialByte)
{
    constexpr int LAST_SPECIAL = 27;
    return specialByte >= 1 && specialByte <= LAST_SPECIAL ? specialByte + 9 : -1;
}

std::vector<int> SheetAbilityCodes(const ov::model::WeaponInfo_t& weapon, const ov::model::KVORDocument* doc)
{
    std::vector<int> codes;
    if (weapon.flags & 0x4)
        codes.push_back(37);
    // The position in this array sets the code, 40 + i, so the order must not change: 0x40 is 40
    // and 0x1 is 43.
    static constexpr uint16_t FLAGS[4] = {0x40, 0x80, 0x400, 0x1};
    for (int i = 0; i < 4; ++i)
        if (weapon.flags & FLAGS[i])
            codes.push_back(40 + i);
    if (!doc)
        return codes;
    // The catalogue's property flags 50-65 (its flags 36-39 are the four above).
    const ov::home::PropertyFlags properties = ov::home::GDatabase::BuildPropertyFlags(*doc, weapon);
    for (int p = 50; p < ov::home::kPropertyFlags; ++p)
        if (properties[size_t(p)])
            codes.push_back(p + 4);
    return codes;
}

// Own values need both a negative pack and a unit. Any other pack number that is not a valid set
// falls back to the default set, or to set 0 if that is invalid too.
SheetPackValues SheetPackOf(const ov::model::WeaponInfo_t& weapon, int pack, const ov::model::TroopRecord* unit)
{
    SheetPackValues v;
    const bool own = pack < 0 && unit;
    const int first = ov::model::WeaponInfo_t::ValidSet(weapon.defaultSet) ? int(weapon.defaultSet) : 0;
    const int set = own ? int(unit->armamentSet) : (ov::model::WeaponInfo_t::ValidSet(pack) ? pack : first);
    v.moves = weapon.GetArmsParam0(set);
    v.capacity = weapon.GetArmsFuel(set);
    v.fuel = own ? int(unit->fuel) : v.capacity;
    for (int i = 0; i < ov::model::kWeaponSlots; ++i) {
        v.used[size_t(i)] = weapon.slots[i].armsNumber > 0;
        // Ammunition stays 0 for a used slot when the set number is invalid, which can happen with
        // a unit's own armamentSet.
        if (v.used[size_t(i)] && ov::model::WeaponInfo_t::ValidSet(set))
            v.ammo[size_t(i)] = own ? int(unit->ammo[size_t(i)]) : int(weapon.sets[set].ammo[i]);
    }
    // Integer division rounds down: 35 of 80 gives 43.
    v.fuelPercent = v.capacity > 0 ? v.fuel * 100 / v.capacity : 0;
    return v;
}

// The states are checked in order: locked hides everything else, then the description page. Only
// the effects page collects the optional key hints.
std::string SheetHelpLine(const SheetHelpState& st)
{
    if (st.locked)
        return "決定/取消/サブ/機能：戻る";
    if (st.descriptionPage)
        return "決定：兵器説明　取消：戻る";
    std::string line = st.hasCharacter ? "決定：特殊効果　サブ：キャラ詳細　取消：戻る" : "決定：特殊効果　取消：戻る";
    if (!st.fromMapUnit && st.packs > 1)
        line += "　前/次：パック変更";
    if (st.transformAllowed && st.hasTransformTarget)
        line += "　機能：変形";
    if (st.viewedSide)
        line += "　↑↓：兵器切り替え";
    line += "　切替：昼夜";
    return line;
}

// Both outputs are written in every case, so neither pointer may be null. If current occurs more
// than once, its first place counts.
void FindSheetNeighbours(const std::vector<int>& list, int current, int* previous, int* next)
{
    *previous = *next = -1;
    const auto at = std::find(list.begin(), list.end(), current);
    if (list.size() < 2 || at == list.end())
        return;
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero. In {4, 7,
    // 9} with current 4, previous is index (0 + 3 - 1) % 3 = 2, so 9, and next is 7.
    const size_t i = size_t(at - list.begin()), n = list.size();
    *previous = list[(i + n - 1) % n];
    *next = list[(i + 1) % n];
}

std::string SheetEffectNameKey(int code)
{
    if (code < 0 || code > 99)
        return "";
    char key[24];
    std::snprintf(key, sizeof key, "ID_SHEET_EFFECT_%02d", code);
    return key;
}

namespace {

// The figures of a weapon the sheet shows and marks, in item order.
struct UidFigures
{
    // A separate shown flag is needed because 0 is a valid figure: it prints "0", while an item
    // not shown stays empty.
    std::array<int, GWinUnitInfoDetail::kItems> value{};
    std::array<bool, GWinUnitInfoDetail::kItems> shown{};
};

// Run once for the weapon and once for its comparison, so both are measured alike. Without a
// document the armament figures of used slots are 0 but still shown.
UidFigures UidFiguresOf(const ov::model::WeaponInfo_t& w, const ov::model::KVORDocument* doc)
{
    using S = GWinUnitInfoDetail;
    UidFigures f;
    auto set = [&f](int item, int v) {
        f.value[size_t(item)] = v;
        f.shown[size_t(item)] = true;
    };
    set(S::kItemMembers, w.GetMemberCount());
    set(S::kItemMemberStrength, w.strengthPerMember);
    set(S::kItemStrength, w.GetMemberCount() * w.strengthPerMember);
    // Indexed by layer 1 to 5, entry 0 unused. It starts at 0, so a weapon without used slots
    // shows an attack of 0 for each of these layers.
    std::array<int, 6> strongest{};
    for (int s = 0; s < ov::model::kWeaponSlots; ++s) {
        if (!w.IsSlotUsed(s))
            continue;
        const int base = S::kItemSlots + s * S::kSlotItems;
        set(base + S::kSlotCount, w.GetSlotCount(s));
        set(base + S::kSlotRange, doc ? w.GetSlotArmsValue1(*doc, s) : 0);
        set(base + S::kSlotAttacks, doc ? w.GetSlotArmsValue2(*doc, s) : 0);
        for (int k = 1; k <= 5; ++k) {
            const int attack = doc ? w.GetSlotAttack(*doc, s, k) : 0;
            set(base + S::kSlotPower + k - 1, attack);
            strongest[size_t(k)] = std::max(strongest[size_t(k)], attack);
        }
    }
    for (int k = 1; k <= 5; ++k) {
        set(S::kItemSight + k - 1, w.sightRange[k]);
        set(S::kItemAttackRange + k - 1, w.attackRange[k]);
        set(S::kItemPower + k - 1, strongest[size_t(k)]);
    }
    return f;
}

} // namespace

// Clearing covers the pack items 170-177 as well, so BuildPackTexts must be called again after
// every call of this.
void GWinUnitInfoDetail::BuildTexts(const ov::model::WeaponInfo_t& weapon, const char* character,
                                    const ov::model::WeaponDescRecord* description,
                                    const ov::model::WeaponInfo_t* compare)
{
    for (std::string& item : items_)
        item.clear();
    marks_.fill(-1);
    const ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    items_[kItemName] = weapon.name ? weapon.name : "";
    items_[kItemUnitType] = tacdlg::Sjis(SheetUnitTypeWord(weapon.unitType));
    items_[kItemLayer] = tacdlg::Sjis(SheetLayerWord(weapon.layer));
    items_[kItemBoarding] = tacdlg::Sjis(SheetBoardingClassWord(weapon.carrierClass));
    items_[kItemCharacter] = character && *character ? std::string(character) : tacdlg::Sjis(kSheetNoCharacter);
    items_[kItemMoveClass] = weapon.moveType < ov::model::kMoveTypeCount
                                 ? ov::model::kMoveTypeKeywords[weapon.moveType]
                                 : "";

    const UidFigures shown = UidFiguresOf(weapon, doc);
    // Comparing the weapon with itself makes all marks -1. A slot the comparison weapon leaves
    // empty counts as 0 there, so any positive figure against it is marked as larger.
    const UidFigures against = compare ? UidFiguresOf(*compare, doc) : shown;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!shown.shown[i])
            continue;
        items_[i] = std::to_string(shown.value[i]);
        marks_[i] = ColourMark(shown.value[i], against.value[i]);
    }
    for (int s = 0; s < ov::model::kWeaponSlots; ++s) {
        if (!weapon.IsSlotUsed(s))
            continue;
        const size_t base = size_t(kItemSlots + s * kSlotItems);
        const char* name = weapon.GetSlotName(s);
        items_[base + kSlotName] = name ? name : "";
        const int flags = doc ? weapon.GetSlotArmsFlags(*doc, s) : 0;
        items_[base + kSlotDirect] = (flags & 0x1) ? tacdlg::Sjis("直") : std::string();
        items_[base + kSlotIndirect] = (flags & 0x2) ? tacdlg::Sjis("間") : std::string();
    }
    // The movement cost of each terrain for the weapon's movement type.
    const int lands = doc ? doc->tables().getLandCount() : 0;
    // Terrain 0 has no item; terrain n goes to item 90 + n - 1. Without a document lands is 0, so
    // the loop body never dereferences a null doc.
    for (int n = 1; n <= kLandItems && n < lands; ++n) {
        const int cost = weapon.moveType < ov::model::kMoveTypeCount
                             ? doc->tables().getLandInfo(n).moveCost[weapon.moveType]
                             : 0;
        items_[size_t(kItemLand + n - 1)] = cost > 0 ? std::to_string(cost) : std::string("-");
    }

    effects_ = CollectSheetEffectCodes(weapon, doc);
    // The limit of twelve codes keeps these names within items 145-156, short of the headers from
    // 160.
    for (size_t i = 0; i < effects_.size(); ++i)
        items_[size_t(kItemEffects) + i] = TextForKeyName(SheetEffectNameKey(effects_[i].code).c_str());
    items_[kItemTypeHeader] = tacdlg::Sjis("兵器名タイプ");
    for (int s = 0; s < ov::model::kWeaponSlots; ++s)
        items_[size_t(kItemSlotHeaders + s)] = tacdlg::Sjis(("兵器名 " + std::to_string(s + 1)).c_str());

    if (!description) {
        items_[kItemDescription] = tacdlg::Sjis("兵器情報はありません");
        return;
    }
    StringList lines;
    WrapWeaponDescription(description->description.data(), description->description.size(), &lines);
    for (size_t i = 0; i < size_t(kDescriptionLines) && i < lines.size(); ++i)
        items_[size_t(kItemDescription) + i] = lines[i];
}

int64_t GWinUnitInfoDetail::Mark(int n) const
{
    return n >= 0 && n < kItems ? marks_[size_t(n)] : -1;
}

// Returns a reference, so an index out of range needs a string that lives on: the static empty
// one.
const std::string& GWinUnitInfoDetail::Item(int n) const
{
    static const std::string NONE;
    return n >= 0 && n < kItems ? items_[size_t(n)] : NONE;
}

// Call after BuildTexts, which empties these items. A used slot without ammunition shows "0", an
// unused one an empty text.
void GWinUnitInfoDetail::BuildPackTexts(const ov::model::WeaponInfo_t& weapon, const ov::model::TroopRecord* unit)
{
    const SheetPackValues v = SheetPackOf(weapon, pack_, unit);
    for (int i = 0; i < ov::model::kWeaponSlots; ++i)
        items_[size_t(kItemPackAmmo + i)] = v.used[size_t(i)] ? std::to_string(v.ammo[size_t(i)]) : std::string();
    items_[kItemPackMoves] = std::to_string(v.moves);
    items_[kItemPackFuel] = std::to_string(v.fuel);
    items_[kItemPackCapacity] = std::to_string(v.capacity);
    fuelPercent_ = v.fuelPercent;
}

}  // namespace ov::info_windows
