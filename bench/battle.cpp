// The battle calculation's slot choice over every troop pair in range on the
// largest demo map (any two troops: the demo sides stand apart), with every
// armament made path-bound (kind 5): one reach map built per check against
// one reach map per firing troop shared by all its checks.
#include "model/data_access.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/skilled_weapon.h"
#include "rules/battle/battle_calc.h"
#include "rules/map/map_state.h"
#include "rules/map/troop_queries.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace ov::model;
using namespace ov::rules;

namespace {

struct Pair
{
    int side, troop, targetSide, targetTroop;
};

struct World
{
    std::unique_ptr<KVORDocument> doc;
    std::vector<Pair> pairs;
    std::vector<std::unique_ptr<WeaponInfoAddSkill_t>> weapons;
    World()
    {
        SetModelDataRoot(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot");
        doc = std::make_unique<KVORDocument>();
        doc->initialize();
        MapDataLoader loader;
        loader.LoadMap(*doc, "MAP3.JQM");
        InstallRulesServices(*doc);
        doc->turn().setRuleOption(37, 0);
        for (int s = 0; s < 8; ++s)
            for (int t = 0; t < TroopCount(*doc, s); ++t) {
                TroopRecord& a = Troop(*doc, s, t);
                if (!a.IsValid())
                    continue;
                if (!a.GetWeaponInfo()) {
                    // Each troop gets its own weapon copy, as a started game gives it.
                    auto w = std::make_unique<WeaponInfoAddSkill_t>();
                    w->AssignBase(WeaponInfo(*doc, a.weaponNo));
                    w->RebuildEntries(*doc);
                    a.weapon = w.get();
                    weapons.push_back(std::move(w));
                }
                // Every armed slot fires at any distance (flags 0x0B) and, for
                // the path test, must reach its target along a path.
                for (int k = 0; k < 5; ++k)
                    if (a.GetWeaponInfo()->slots[k].armsNumber) {
                        a.GetWeaponInfo()->entries[k].flags |= 0x0B;
                        a.GetWeaponInfo()->entries[k].kind = 5;
                        a.GetWeaponInfo()->entries[k].armsValue1 = 6;
                    }
            }
        for (int s = 0; s < 8; ++s)
            for (int t = 0; t < TroopCount(*doc, s); ++t)
                for (int s2 = 0; s2 < 8; ++s2)
                    for (int t2 = 0; t2 < TroopCount(*doc, s2); ++t2) {
                        const TroopRecord& a = Troop(*doc, s, t);
                        const TroopRecord& b = Troop(*doc, s2, t2);
                        if ((s == s2 && t == t2) || !a.IsValid() || !b.IsValid() || !a.GetWeaponInfo())
                            continue;
                        if (HexDistance(HexPos{a.col, a.row}, HexPos{b.col, b.row}) <=
                            GetMaxRange(*doc, s, t))
                            pairs.push_back({s, t, s2, t2});
                    }
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

SlotChoice ChoiceFor(KVORDocument& doc, const Pair& p)
{
    const TroopRecord& a = Troop(doc, p.side, p.troop);
    const TroopRecord& b = Troop(doc, p.targetSide, p.targetTroop);
    SlotChoice c;
    c.fromCol = a.col, c.fromRow = a.row;
    c.targetSide = p.targetSide, c.targetTroop = p.targetTroop;
    c.col = b.col, c.row = b.row;
    c.required = 0x08;
    return c;
}

// One reach map built inside every path test.
void BM_ChooseAttackSlotMapPerCheck(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state)
        for (const Pair& p : w.pairs)
            benchmark::DoNotOptimize(ChooseAttackSlot(*w.doc, p.side, p.troop, ChoiceFor(*w.doc, p)));
    state.counters["pairs"] = double(w.pairs.size());
}

// One reach map per firing troop, shared by all its checks.
void BM_ChooseAttackSlotSharedMap(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        int side = -1, troop = -1;
        std::unique_ptr<KVOROptimizeProc> map;
        for (const Pair& p : w.pairs) {
            if (p.side != side || p.troop != troop) {
                side = p.side, troop = p.troop;
                const TroopRecord& a = Troop(*w.doc, side, troop);
                map = MakePathReachMap(*w.doc, side, a.col, a.row, 6);
            }
            SlotChoice c = ChoiceFor(*w.doc, p);
            c.rangeMap = map.get();
            benchmark::DoNotOptimize(ChooseAttackSlot(*w.doc, p.side, p.troop, c));
        }
    }
    state.counters["pairs"] = double(w.pairs.size());
}

BENCHMARK(BM_ChooseAttackSlotMapPerCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseAttackSlotSharedMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
