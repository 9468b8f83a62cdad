// Builders for the rules tests: a bare document with an empty map (no
// tables), and a suite fixture on the demo tables with two sides in play,
// weapons built in code and helpers to put troops and bases on the map.
#pragma once

#include "engine/core/c_rand.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"
#include "model/map_layers.h"
#include "rules/map/map_state.h"

#include <memory>

namespace ov::rules::test {

// A document without tables whose map is width x height plain hexes.
inline std::unique_ptr<ov::model::KVORDocument> BareDocument(int width, int height)
{
    auto doc = std::make_unique<ov::model::KVORDocument>();
    doc->map().createMap(width, height);
    doc->createMapLayers();
    return doc;
}

// Sides 0-3 in play, each its own friend only; side s has four empty troop slots.
class RulesWorld : public ov::model::test::DemoDocumentSuite
{
protected:
    void SetUp() override
    {
        using namespace ov::model;
        // The demo document is shared by every suite of a test program: each
        // test starts from the random state of a fresh process, whatever ran
        // before it.
        ov::core::CSrand(1);
        doc().turn().randomPool() = RandomPool();
        Map(8, 8);
        doc().turn().ruleOptions().fill(0);
        for (int s = 0; s < 8; ++s) {
            SideRecord& side = doc().sides().getSide(s);
            side.inPlay = s < 4 ? 1 : 0;
            side.state = s < 4 ? 1 : 0;
            side.friendMask = uint8_t(1 << s);
            side.treatyMask = 0;
            doc().sides().setTroopArray(s, s < 4 ? 4 : 0);
            doc().sides().setTroopArray(100 + s, 0);
        }
        doc().sides().lists().extraA.clear();
        doc().turn().phase().bytes[8] = 8; // no view side
        gun.layer = 3;
        gun.moveType = 3;
        gun.slots[0].armsNumber = 1;
        gun.entries[0].armsValue1 = 3;
        gun.entries[0].attack[3] = 10;
        gun.entries[0].flags = 0x01;
        gun.attackRange[3] = 3;
        for (int l = 0; l < 6; ++l)
            gun.sightRange[l] = 2;
        InstallRulesServices(doc());
    }
    void TearDown() override { doc().services().isTroopVisibleToSide = nullptr; }
    void Map(int w, int h)
    {
        doc().map().createMap(w, h);
        doc().bases().setBaseCount(0);
        doc().map().bridges().clear();
        doc().createMapLayers();
    }
    // Troop (side, index) with the weapon at the hex, in slot 0 and its layer slot.
    ov::model::TroopRecord& Put(int side, int index, int col, int row,
                                ov::model::WeaponInfoAddSkill_t* w = nullptr)
    {
        using namespace ov::model;
        TroopRecord& t = doc().sides().getTroop(side, index);
        t = TroopRecord();
        t.presence = 1;
        t.members[0] = 10;
        t.characterNo1 = uint16_t(1 + 4 * side + index);
        t.weapon = w ? w : &gun;
        t.ammo[0] = 5;
        t.col = uint8_t(col), t.row = uint8_t(row);
        doc().setHexTroop(col, row, t.weapon->GetLayer(), side + 1, index);
        return t;
    }
    void Ally(int a, int b)
    {
        doc().sides().getSide(a).friendMask |= uint8_t(1 << b);
        doc().sides().getSide(b).friendMask |= uint8_t(1 << a);
    }
    ov::model::WeaponInfoAddSkill_t gun;
};

} // namespace ov::rules::test
