// tabledump DATAROOT [PACK...]: loads the data tables through KVORDocument::initialize
// and prints, per table, its record count and one line per record (number,
// name in UTF-8, key fields). Exits non-zero with the first problem met
// (a missing file, a bad line, a full table). Packs named after the data root
// are registered first, so their entries are read before the disk.
#include "engine/core/pack.h"
#include "host/base/text_code.h"
#include "model/data_access.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/weapon_desc.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "tool_args.h"

using namespace ov::model;
using namespace ov::core;

namespace {

// Loads the game's data tables into one document and prints them as text, table by table. The data
// root is set first, then the packs are registered, and only then does the document initialise,
// since its reads depend on both. Each section opens with a Header line holding a count, and names
// pass through Utf8 before printing. Load failures are reported after the dump, so the output
// still shows what did load before the exit code turns to 1.
std::string Utf8(const char* sjis)
{
    if (!sjis)
        return "";
    std::string out;
    // A name that does not convert is replaced by a marker, so raw bytes never reach the output
    // and a bad name stands out in its line.
    return ov::Cp932ToUtf8(sjis, out) ? out : "<not Shift-JIS>";
}

void Header(const char* table, int count)
{
    std::printf("== %s: %d records\n", table, count);
}

} // namespace

constexpr char kToolUsage[] = "usage: tabledump DATAROOT [PACK...]\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2 || argv[1][0] == '-') {
        return ToolUsageError(kToolUsage);
    }
    SetModelDataRoot(argv[1]);
    for (int i = 2; i < argc; ++i) {
        GetPackRegistry().AddHostPack(argv[i]);
        const PackFile* pack = GetPackRegistry().GetPack(GetPackRegistry().GetCount() - 1);
        // A pack that gives no entries stops the run here, before any table is loaded; otherwise
        // the tables would silently come from elsewhere.
        if (!pack || pack->GetCount() == 0) {
            std::fprintf(stderr, "tabledump: pack %s could not be opened or is empty\n", argv[i]);
            return 1;
        }
    }
    auto doc = std::make_unique<KVORDocument>();
    // The result is kept and not acted on until the end, so that the tables are printed even after
    // a failed load.
    bool ok = doc->initialize();

    Header("LAND.DAT", doc->tables().getLandCount());
    for (int i = 0; i < doc->tables().getLandCount(); ++i) {
        const LandRecord& l = doc->tables().getLandInfo(i);
        std::printf("land %d %s kind=%d slots=%d flags=0x%03x\n", l.number, Utf8(l.name).c_str(), l.kind,
                    l.landValue4, l.flags);
    }
    const SpecialLands& s = doc->tables().getSpecialLands();
    std::printf("special road=%d city=%d pillbox=%d airport=%d river=%d deep=%d frozen=%d sea=%d shallows=%d "
                "bridge=%d bridgeValue=%d\n",
                s.roadLand, s.largeCityLand, s.pillboxLand, s.airportLand, s.riverLand, s.deepRiverLand,
                s.frozenRiverLand, s.seaLand, s.shallowsLand, s.bridgeLand, s.bridgeLandValue);

    Header("WARM.DAT", doc->tables().getArmamentCount());
    // Armaments are looked up by number, counted from 1 up to and including the count, while the
    // land and weapon loops use positions from 0. The attack values shown are likewise entries 1
    // to 5; entry 0 is left out.
    for (int n = 1; n <= doc->tables().getArmamentCount(); ++n) {
        const ArmamentRecord* a = doc->tables().getArmament(n);
        std::printf("armament %d %s/%s kind=%d reach=%d attack=%d,%d,%d,%d,%d price=%d\n", n,
                    Utf8(a->name).c_str(), Utf8(a->secondName).c_str(), a->kind, a->armsValue1, a->attack[1],
                    a->attack[2], a->attack[3], a->attack[4], a->attack[5], a->armsValue5);
    }

    Header("WEAPON.DAT", doc->tables().getWeaponCount());
    for (int i = 0; i < doc->tables().getWeaponCount(); ++i) {
        const WeaponInfo_t& w = doc->tables().getWeaponAt(i);
        std::printf("weapon %d %s layer=%d move=%d type=%d members=%d price=%d slots=", w.number,
                    Utf8(w.name).c_str(), w.layer, w.moveType, w.unitType, w.members, w.unitPrice);
        // The comma goes before every slot but the first, so armament numbers 5, 0 and 2 print as
        // "5,0,2". Empty slots stay in the list and keep the positions readable.
        for (int k = 0; k < kWeaponSlots; ++k)
            std::printf("%s%d", k ? "," : "", w.slots[k].armsNumber);
        // A non-zero upgradeTarget is printed one lower, so a stored 12 shows as 11, and zero
        // stays 0.
        std::printf(" cargo=%d class=0x%x upgrade=%d\n", w.CountCargoCompartments(), w.carrierClass,
                    w.upgradeTarget ? w.upgradeTarget - 1 : 0);
    }

    Header("RESEARCH.DAT", doc->tables().getResearchCount());
    // Research is found by weapon number, so the loop walks the weapons and not the research
    // records. The lines printed can therefore be fewer than the count in the header.
    for (int i = 0; i < doc->tables().getWeaponCount(); ++i) {
        const WeaponInfo_t& w = doc->tables().getWeaponAt(i);
        const ResearchRecord& r = doc->tables().getResearchRecord(w.number);
        int sum = 0;
        // Counts the non-zero entries among values 1 to 15; value 0 is not looked at. A weapon
        // with none gets no line.
        for (int v = 1; v < 16; ++v)
            sum += r.values[v] != 0;
        if (sum)
            std::printf("research %d %s level1=%d,%d,%d,%d,%d\n", w.number, Utf8(w.name).c_str(),
                        r.Bonus(0, 0), r.Bonus(0, 1), r.Bonus(0, 2), r.Bonus(0, 3), r.Bonus(0, 4));
    }

    // The header comes before the rows and needs the count, so the four classes are gone through
    // twice. An empty name marks an unused class in both passes, which keeps the count and the
    // lines in step.
    int classes = 0;
    for (int c = 0; c < 4; ++c)
        classes += doc->tables().getRuleClass(c).name[0] != 0;
    Header("CLASS*.RUL", classes);
    for (int c = 0; c < 4; ++c) {
        const RuleClassRecord& r = doc->tables().getRuleClass(c);
        if (!r.name[0])
            continue;
        int on = 0;
        // Options are numbered from 1, hence the inclusive upper bound; entry 0 is not counted.
        for (int n = 1; n <= kRuleOptionCount; ++n)
            on += r.options[n] != 0;
        std::printf("class %d %s options-on=%d\n", c, Utf8(r.name.data()).c_str(), on);
    }

    // Same two passes as for the rule classes, over 24 definitions. The lines show the record's
    // key, not its position, so gaps left by unnamed entries are not visible as missing indexes.
    int defs = 0;
    for (int i = 0; i < 24; ++i)
        defs += doc->tables().getProductionDef(i).name[0] != 0;
    Header("PRODEF/PROUSR", defs);
    for (int i = 0; i < 24; ++i) {
        const ProductionDefRecord& p = doc->tables().getProductionDef(i);
        if (p.name[0])
            std::printf("production %d %s air=%d land=%d sea=%d\n", p.key, Utf8(p.name.data()).c_str(),
                        p.airShare, p.landShare, p.seaShare);
    }

    // This count is a constant, not the number of records read, so it says nothing about whether
    // the file loaded.
    Header("SKILL.DAT", kSkillCount);
    for (int i = 0; i < kSkillCount; ++i) {
        const SkillRecord& k = doc->tables().getSkillAt(i);
        std::printf("skill %d %s %s A=%d B=%d\n", k.number, Utf8(k.name.data()).c_str(),
                    k.IsAdditive() ? "additive" : "proportional", k.skillValueA, k.skillValueB);
    }

    // Characters and soldiers share one template array, split at index 500: a named entry at 499
    // counts as a character, one at 500 as a soldier. The loops below rely on the same split.
    int named = 0, soldiers = 0;
    for (int i = 0; i < kCharacterCapacity; ++i)
        if (doc->tables().getCharacterTemplate(i).name[0])
            (i < 500 ? named : soldiers)++;
    Header("CHARA.DAT", named);
    for (int i = 0; i < 500; ++i) {
        const CharacterRecord& c = doc->tables().getCharacterTemplate(i);
        if (c.name[0])
            std::printf("character %d %s layers=0x%02x skill=%d\n", c.number, Utf8(c.name.data()).c_str(),
                        c.layerMask, c.SkillNumber());
    }
    Header("SOLDIER.DAT", soldiers);
    // Prints one soldier in fifty (500, 550, 600 and so on) as a sample, while the header counts
    // all the named ones. Names are not tested here, so an unnamed entry still gets a line.
    for (int i = 500; i < kCharacterCapacity; i += 50) {
        const CharacterRecord& c = doc->tables().getCharacterTemplate(i);
        std::printf("soldier %d %s layers=0x%02x experience=%u\n", c.number, Utf8(c.name.data()).c_str(),
                    c.layerMask, c.experience);
    }

    Header("officer.dat", doc->tables().getOfficerCount());
    for (int i = 0; i < doc->tables().getOfficerCount(); ++i)
        std::printf("officer %d %s\n", doc->tables().getOfficer(i).Number(),
                    Utf8(doc->tables().getOfficer(i).Name()).c_str());

    Header("DEVELOP.DAT", doc->tables().getDevelopCount());
    for (int i = 0; i < doc->tables().getDevelopCount(); ++i) {
        const DevelopRecord& d = doc->tables().getDevelopAt(i);
        std::printf("develop %d thresholds=%u,%u,%u\n", d.weaponNo, d.thresholds[0], d.thresholds[1],
                    d.thresholds[2]);
    }
    Header("SINARIO_INFO.DAT", doc->tables().getScenarioInfoCount());
    for (int i = 0; i < doc->tables().getScenarioInfoCount(); ++i)
        std::printf("scenario %d %s\n", doc->tables().getScenarioInfo(i).Number(),
                    Utf8(doc->tables().getScenarioInfo(i).Title()).c_str());
    Header("TRAINING_INFO.DAT", doc->tables().getTrainingInfoCount());
    for (int i = 0; i < doc->tables().getTrainingInfoCount(); ++i)
        std::printf("training %d %s\n", doc->tables().getTrainingInfo(i).Number(),
                    Utf8(doc->tables().getTrainingInfo(i).Title()).c_str());
    // The row count is fixed. Rows are labelled from 63, so the sixth row prints as 68, and the
    // name is read as a zero-terminated text from the start of the record's bytes. Factors 0 and 9
    // are the first and last of the ten levels.
    Header("INVEST.DAT", kInvestRows);
    for (int i = 0; i < kInvestRows; ++i) {
        const InvestRecord& r = doc->tables().getInvestRecord(i);
        std::printf("invest %d %s level0=%.2f level9=%.2f\n", 63 + i,
                    Utf8(reinterpret_cast<const char*>(r.bytes.data())).c_str(), r.Factor(0), r.Factor(9));
    }

    // The weapon descriptions are read by the catalogue when it opens one;
    // the file is optional here.
    std::vector<uint8_t> descFile;
    // This file is loaded here directly, not by the document, so its absence leaves out the
    // section without touching the exit code.
    if (LoadDataFile("DATA/SYS/WEAPONDESC.DAT", descFile)) {
        const std::vector<WeaponDescRecord> descs = ReadWeaponDescRecords(descFile.data(), descFile.size());
        Header("WEAPONDESC.DAT", int(descs.size()));
        for (const WeaponDescRecord& d : descs)
            std::printf("weapondesc %d %s short=%s|%s|%s desc=%s\n", d.weapon, Utf8(d.name.c_str()).c_str(),
                        Utf8(d.shortTexts[0].c_str()).c_str(), Utf8(d.shortTexts[1].c_str()).c_str(),
                        Utf8(d.shortTexts[2].c_str()).c_str(), Utf8(d.description.c_str()).c_str());
    }

    // The checks run from the most specific cause to the least, and the first that applies decides
    // the message. Only the first entry of each list is printed, so one run may not show every
    // problem.
    if (!doc->missingFiles().empty()) {
        std::fprintf(stderr, "tabledump: missing table file %s under %s\n", doc->missingFiles()[0].c_str(),
                     argv[1]);
        return 1;
    }
    if (!doc->loadProblems().list().empty()) {
        std::fprintf(stderr, "tabledump: %s\n", doc->loadProblems().list()[0].c_str());
        return 1;
    }
    // Catches a failed initialisation that left no entry in either list, and also a load that
    // passed but produced no weapons.
    if (!ok || doc->tables().getWeaponCount() == 0) {
        std::fprintf(stderr, "tabledump: no weapon table\n");
        return 1;
    }
    return 0;
}
