// Fuzz target: the text table readers (lands, armaments, weapons, rule classes,
// production definitions) and the binary research reader over arbitrary bytes.
#include "model/land_table.h"
#include "model/rule_tables.h"
#include "model/table_file.h"
#include "model/weapon_info.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace ov::model;

// Passes the same bytes to each table reader in turn, so one input exercises them all. The text
// readers share one file object and a problem list, while the research reader takes the raw bytes.
// Some results are used further, as in the special lands and the shares.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadProblems problems;
    TextTableFile file;

    auto lands = std::make_unique<LandTable>();
    file.OpenMemory(data, size);
    ParseLandTable(file, *lands, problems);
    ComputeSpecialLands(*lands, true);

    auto arms = std::make_unique<ArmamentTable>();
    // Opened again before each text reader, so that none starts where the last one stopped.
    file.OpenMemory(data, size);
    ParseArmamentTable(file, *arms, problems);

    auto weapons = std::make_unique<WeaponTable>();
    file.OpenMemory(data, size);
    // Takes the armament table, so that one is parsed first.
    ParseWeaponTable(file, *weapons, *arms, problems);
    for (int i = 0; i < weapons->count; ++i)
        (void)weapons->records[i].GetMoveClass();

    RuleClassRecord rule;
    file.OpenMemory(data, size);
    ParseRuleClass(file, rule, 0, problems);

    ProductionDefRecord prod;
    file.OpenMemory(data, size);
    ParseProductionDef(file, prod, problems);
    NormaliseShares(prod);

    auto research = std::make_unique<std::array<ResearchRecord, kResearchCapacity>>();
    ParseResearchTable(data, size, *research, problems);
    return 0;
}
