// A small game document for the tactical map's tests: a map of the given
// size, sides 0 and 1 in play as enemies, troops placed by the tests, and the
// screen's pools published. Pieces get a test weapon record whose picture,
// kind, layer and loaded slots the tests choose.
#pragma once

#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/skilled_weapon.h"
#include "tactics/map_object_pools.h"
#include "tactics/tac_shared.h"
#include "tactics/unit_group.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

struct TacDocFixture : ::testing::Test
{
    void SetUp() override
    {
        doc = std::make_unique<ov::model::KVORDocument>();
        doc->map().createMap(16, 12);
        for (int s = 0; s < 2; ++s) {
            doc->sides().getSide(s).inPlay = 1;
            doc->sides().getSide(s).friendMask = uint8_t(1 << s);
            doc->sides().setTroopArray(s, 16);
        }
        doc->turn().phase().bytes[8] = 0; // the map shows side 0's view
        ov::model::SetGameDocument(doc.get());
        ov::tactics::SetTacPoolsGlobal(&pools);
        group.Allocate(64);
        group.SetSideTableLength(0, 16);
        group.SetSideTableLength(1, 16);
    }
    void TearDown() override
    {
        ov::tactics::SetTacPoolsGlobal(nullptr);
        ov::model::SetGameDocument(nullptr);
    }
    // A troop of the side at (col, row) with a weapon of the picture, kind and layer.
    ov::model::TroopRecord& MakeTroop(int side, int index, int col, int row, int image = 20, int kind = 5,
                                      int layer = 3, int members = 10)
    {
        auto& w = weapons.emplace_back();
        w.unitType = uint8_t(image);
        w.moveType = uint8_t(kind);
        w.layer = uint8_t(layer);
        ov::model::TroopRecord& t = doc->sides().getTroop(side, index);
        t.presence = 1;
        t.col = uint8_t(col);
        t.row = uint8_t(row);
        t.characterNo1 = 1;
        for (int m = 0; m < members; ++m)
            t.members[size_t(m)] = 10;
        t.weapon = &w;
        return t;
    }
    // A piece from the pool attached to the troop and added to the group.
    ov::tactics::GOActionUnit* MakePiece(int side, int index, int col, int row, int image = 20, int kind = 5,
                            int layer = 3)
    {
        ov::model::TroopRecord& t = MakeTroop(side, index, col, row, image, kind, layer);
        ov::tactics::GOActionUnit* p = pools.AllocUnit();
        EXPECT_TRUE(p->Attach(&t, side, index));
        group.Add(p);
        return p;
    }

    std::unique_ptr<ov::model::KVORDocument> doc;
    std::deque<ov::model::WeaponInfoAddSkill_t> weapons;
    ov::tactics::TacObjectPools pools;
    ov::tactics::GUnitGroup group;
};
