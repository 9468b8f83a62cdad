// Two documents alive at once, loaded from data roots whose armament tables
// differ: every troop and weapon answers from the document it is given,
// whichever document was made first.
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ov::model;
using namespace ov::model::test;

namespace {

constexpr int kTank = 3873;

// Loads the armament and weapon tables of a data root whose one gun has the
// given attack against ground (code 3) into a fresh document.
std::unique_ptr<KVORDocument> LoadWithGunAttack(int groundAttack)
{
    TempDataRoot root;
    root.Write("DATA/SLG/WARM.DAT", ArmamentLine("gun", "g", 0, 0, groundAttack, 0, 0, 7).str());
    root.Write("DATA/SLG/WEAPON.DAT", WeaponLine(kTank, "tank", 16, "gun", "g").str());
    auto doc = std::make_unique<KVORDocument>();
    doc->loadArmamentTable(false);
    doc->loadWeaponTable(false);
    doc->sides().setTroopArray(0, 1);
    TroopRecord& t = doc->sides().getTroop(0, 0);
    t.presence = 1;
    t.weaponNo = kTank; // no skilled record: the troop reads its document's weapon table
    return doc;
}

TEST(TwoDocuments, EachTroopAndWeaponConsultsItsOwnDocument)
{
    // Through a process-wide pointer the first document made would answer
    // for both; each must answer from its own tables and rule options.
    std::unique_ptr<KVORDocument> first = LoadWithGunAttack(20);
    std::unique_ptr<KVORDocument> second = LoadWithGunAttack(50);
    second->turn().setRuleOption(ov::model::kOption37Fatigue,
                                 1); // only with it does a condition of 100 count
    struct Case
    {
        KVORDocument* doc;
        int attack;
        int power; // without a character the troop fights at 80 %
        bool notAtHundred;
    };
    for (const Case& c : {Case{first.get(), 20, 16, true}, Case{second.get(), 50, 40, false}}) {
        SCOPED_TRACE(c.attack);
        KVORDocument& doc = *c.doc;
        const WeaponInfo_t& w = doc.tables().getWeaponInfo(kTank);
        EXPECT_EQ(w.GetSlotAttack(doc, 0, 3), c.attack);
        ASSERT_NE(w.GetSlotArmament(doc, 0), nullptr);
        EXPECT_EQ(w.GetSlotArmament(doc, 0),
                  doc.tables().getArmament(1)); // the record of this document's table

        WeaponInfoAddSkill_t skilled;
        doc.buildSkilledWeapon(skilled, kTank, false);
        EXPECT_EQ(skilled.GetSlotAttack(doc, 0, 3), c.attack);

        TroopRecord& t = doc.sides().getTroop(0, 0);
        t.condition = 100;
        EXPECT_EQ(t.Weapon(doc), &w);
        EXPECT_EQ(t.GetSlotPower(doc, 0, 3), c.power);
        EXPECT_EQ(t.IsValue58NotAtHundred(doc), c.notAtHundred);
    }
}

} // namespace
