// Small builders for the model tests: a temporary data root with table files,
// and table lines built cell by cell.
#pragma once

#include "engine/core/pack.h"
#include "model/base_table.h"
#include "model/data_access.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/sjis_text.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ov::model::test {

// A temporary data root that becomes the model's data root while it lives.
class TempDataRoot
{
public:
    TempDataRoot()
    {
        char tmpl[] = "/tmp/ov_model_XXXXXX";
        dir_ = mkdtemp(tmpl);
        previous_ = GetModelDataRoot();
        SetModelDataRoot(dir_);
        ov::core::GetPackRegistry().Clear();
    }
    ~TempDataRoot()
    {
        SetModelDataRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Write(const std::string& rel, const std::string& bytes) const
    {
        std::filesystem::path p = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Copies the demo table files (only those) from another data root.
    void CopyTables(const std::string& from) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::string previous_;
};

// A table line of n cells, all empty until set.
struct Line
{
    explicit Line(size_t n) : cells(n) {}
    Line& set(size_t i, const std::string& v)
    {
        cells.at(i) = v;
        return *this;
    }
    std::string str() const
    {
        std::string s;
        for (size_t i = 0; i < cells.size(); ++i)
            s += (i ? "," : "") + cells[i];
        return s + "\r\n";
    }
    std::vector<std::string> cells;
};

// The table files of the demo data root.
inline const std::vector<std::string>& TableFiles()
{
    static const std::vector<std::string> files = {"DATA/SLG/LAND.DAT",
                                                   "DATA/SLG/WARM.DAT",
                                                   "DATA/SLG/WEAPON.DAT",
                                                   "DATA/SLG/RESEARCH.DAT",
                                                   "DATA/SLG/SKILL.DAT",
                                                   "DATA/RULE/CLASS0.RUL",
                                                   "DATA/RULE/CLASS1.RUL",
                                                   "DATA/RULE/CLASS2.RUL",
                                                   "DATA/RULE/CLASS3.RUL",
                                                   "DATA/SLG/PRODEF00.DAT",
                                                   "CHARA/CHARA.DAT",
                                                   "CHARA/SOLDIER.DAT",
                                                   "CHARA/officer.dat",
                                                   "DATA/INTER/DEVELOP.DAT",
                                                   "DATA/INTER/SINARIO_INFO.DAT",
                                                   "DATA/INTER/TRAINING_INFO.DAT",
                                                   "DATA/INTER/INVEST.DAT"};
    return files;
}

inline void TempDataRoot::CopyTables(const std::string& from) const
{
    for (const std::string& f : TableFiles()) {
        std::ifstream in(from + "/" + f, std::ios::binary);
        Write(f, std::string(std::istreambuf_iterator<char>(in), {}));
    }
}

inline std::string DemoRoot()
{
    return std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
}

// A land line: name, number, kind keyword, all costs 1.
inline Line LandLine(const std::string& name, int number, const char* kind)
{
    Line l(109);
    l.set(0, name).set(1, std::to_string(number)).set(2, kind);
    for (int i = 3; i < 55; ++i)
        l.set(i, "1");
    return l;
}

// An armament line with the five attack cells.
inline Line ArmamentLine(const std::string& name, const std::string& second, int a1, int a2, int a3, int a4,
                         int a5, int kindIndex = 0)
{
    Line l(23);
    l.set(0, name).set(1, second).set(2, "1").set(4, std::to_string(a1)).set(5, std::to_string(a2));
    l.set(6, std::to_string(a3)).set(7, std::to_string(a4)).set(8, std::to_string(a5));
    l.set(10, kArmamentKindKeywords[kindIndex]).set(22, kArmamentGroupKeywords[0]);
    return l;
}

// A ground weapon line with one slot naming (arms, second) and set 0 with ammo and fuel.
inline Line WeaponLine(int number, const std::string& name, int unitType, const std::string& arms = "",
                       const std::string& second = "")
{
    Line l(124);
    l.set(0, std::to_string(number)).set(1, name).set(2, kLayerKeywords[3]).set(3, kMoveTypeKeywords[3]);
    l.set(4, kUnitTypeKeywords[unitType])
        .set(6, "10")
        .set(7, "10")
        .set(33, "100")
        .set(50, kCarrierClassKeywords[0]);
    l.set(52, "50").set(56, "0").set(57, "0");
    for (int k = 0; k < 8; ++k)
        l.set(34 + 2 * k, "0").set(35 + 2 * k, "0");
    l.set(58, arms).set(59, second).set(60, arms.empty() ? "0" : "1");
    l.set(78, "5").set(83, "6").set(84, "6").set(86, "150");
    for (int i = 119; i < 124; ++i)
        l.set(i, i == 123 ? "0" : "-1");
    return l;
}

// A small world for the troop rules: a 6 x 6 map of land 0 (open ground,
// no flags) with three more lands, 1 (airfield: flags 2, 4 and 8), 2 (a port
// whose base supplies and produces for every layer, flags 2, 4 and 8) and
// 3 (sea), a side 0 and a side 1 with eight troop slots each, and weapons
// made in code. Troops get their weapons through the skilled-record pointer.
struct TroopWorld
{
    static constexpr int kOpen = 0, kAirfield = 1, kPort = 2, kSea = 3;
    TempDataRoot root;
    std::unique_ptr<KVORDocument> doc;
    std::deque<WeaponInfoAddSkill_t> weapons; // stable addresses

    TroopWorld()
    {
        auto marks = [](Line l, std::initializer_list<int> cells) {
            for (int c : cells)
                l.set(size_t(c), kMarkCircle);
            return l;
        };
        std::string lands = LandLine("open", 0, kTerrainKeywords[LAND_KIND_BASIC]).str();
        lands += marks(LandLine("field", 1, kTerrainKeywords[LAND_KIND_AIRPORT]), {99, 100, 101}).str();
        Line port = marks(LandLine("port", 2, kTerrainKeywords[LAND_KIND_PORT]), {99, 100, 101});
        for (int m = 0; m < 2; ++m) // supply and produce masks: every layer
            for (int n = 0; n < 6; ++n)
                port.set(size_t(58 + 6 * m + n), kMarkCircle);
        port.set(94, "6");
        lands += port.str();
        lands += LandLine("sea", 3, kTerrainKeywords[LAND_KIND_SEA]).str();
        root.Write("DATA/SLG/LAND.DAT", lands);
        doc = std::make_unique<KVORDocument>();
        doc->loadLandTable();
        doc->map().createMap(6, 6);
        doc->sides().setTroopArray(0, 8);
        doc->sides().setTroopArray(1, 8);
        doc->sides().getSide(0).inPlay = 1;
        doc->sides().getSide(1).inPlay = 1;
    }

    // A weapon of the unit type and layer (3 ground) with `members` members of
    // strength `strength`, set 0 with fuel `fuel` and no slots.
    WeaponInfoAddSkill_t& Weapon(int unitType, int layer = 3, int members = 4, int strength = 10,
                                 int fuel = 0)
    {
        WeaponInfoAddSkill_t& w = weapons.emplace_back();
        w.unitType = uint8_t(unitType);
        w.layer = uint8_t(layer);
        w.members = uint8_t(members);
        w.strengthPerMember = uint8_t(strength);
        w.sets[0].fuel = uint16_t(fuel);
        w.number = uint16_t(weapons.size());
        return w;
    }
    // Gives slot s an armament of the kind with the full load of set 0.
    static void Slot(WeaponInfoAddSkill_t& w, int s, int kind, int fullLoad, int price = 0)
    {
        w.slots[s].armsNumber = uint16_t(s + 1);
        w.entries[s].kind = uint8_t(kind);
        w.entries[s].armsValue5 = int16_t(price);
        w.sets[0].ammo[s] = uint8_t(fullLoad);
    }
    // A troop in play at (col, row) with `count` members at full strength.
    TroopRecord& Troop(int side, int index, WeaponInfoAddSkill_t& w, int col, int row, int count)
    {
        TroopRecord& t = doc->sides().getTroop(side, index);
        t.presence = 1;
        t.weapon = &w;
        t.col = uint8_t(col);
        t.row = uint8_t(row);
        for (int m = 0; m < 10; ++m)
            t.members[m] = m < count ? w.strengthPerMember : 0;
        return t;
    }
    // Puts passenger (side, index) aboard carrier (side, carrier); false when
    // the carrier has no room.
    bool Board(int side, int carrier, int index)
    {
        TroopRecord& c = doc->sides().getTroop(side, carrier);
        TroopRecord& p = doc->sides().getTroop(side, index);
        if (!c.LoadTroop(*doc, side, index, side))
            return false;
        p.flags |= TROOP_CARRIED;
        p.carrierIndex = uint16_t(carrier);
        p.col = c.col;
        p.row = c.row;
        return true;
    }
    // A base of the land, owned by `owner` (-1 nobody), on the hex.
    BaseRecord& Base(int n, int land, int owner, int col, int row)
    {
        if (doc->bases().getBaseCount() <= n)
            doc->bases().setBaseCount(n + 1);
        BaseRecord& b = doc->bases().getBase(n);
        b.land = uint8_t(land);
        b.owner1 = uint8_t(owner + 1);
        b.stateFlags = 1;
        doc->map().getHex(col, row).land = uint8_t(land);
        doc->getHexOccupancy(col, row).base1 = uint16_t(n + 1);
        return b;
    }
};

} // namespace ov::model::test
