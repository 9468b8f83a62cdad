/*
 * Derives the corps' numbers from its record, the officer table, the facilities' investment
 * factors and the campaign's script variables, and updates the record between battles. The
 * maintenance and research rates turn a factor into a percentage and add the current adjutant's
 * modifier, so a change of adjutant shifts them. EnterHomeBase drives the changes, and its order
 * matters: the next adjutant takes over before the patients recover. HomePanelValues turns the
 * results into text.
 */
#include "home/home_figures.h"

#include "host/base/log.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "model/rule_options.h"
#include "model/script_variables.h"
#include "rules/corps/corps_funds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ov::home {

namespace {

// RollEmploymentCandidates indexes the corps' selections with slots 0 to 9, so that array must
// hold at least this many entries.
constexpr int kCandidateSlots = 10;
constexpr uint16_t kNone16 = 0xFFFF;
constexpr int kRecruitKindClosed = 'c';

// Investment factors of the facilities, by rule option.
constexpr int kAirHangar = 63;
// Base of three consecutive options: 66 air, 67 land, 68 sea.
constexpr int kMaintenanceAir = 66;
constexpr int kBarracks = 69;
constexpr int kMedical = 70;
constexpr int kResearch = 71;

// A flag the variable table does not know counts as not cleared.
bool StageCleared(int stage)
{
    char name[32];
    std::snprintf(name, sizeof name, "m%03d_clear_flag", stage);
    int32_t v = 0;
    return ov::model::GetCampaignVariables().GetByName(name, &v) && v > 0;
}

std::string Decimal(long long v)
{
    return std::to_string(v);
}

} // namespace

int GetAdjutantNumber(const MyCorpsInfo_t& corps, int which)
{
    // The signed cast turns the stored 0xFFFF into -1; a selector other than 1 reads the current
    // adjutant.
    return int16_t(corps.stageNumbers[which == 1 ? 1 : 0]);
}

void SetNextAdjutant(MyCorpsInfo_t& corps, int number)
{
    corps.stageNumbers[1] = uint16_t(number);
}

bool ApplyNextAdjutant(MyCorpsInfo_t& corps)
{
    if (corps.stageNumbers[1] == kNone16 || corps.stageNumbers[1] == corps.stageNumbers[0])
        return false;
    corps.stageNumbers[0] = corps.stageNumbers[1];
    corps.stageNumbers[1] = kNone16;
    return true;
}

const ov::model::OfficerRecord* FindOfficerRecord(KVORDocument& doc, int number)
{
    for (int i = 0; i < doc.tables().getOfficerCount(); ++i)
        if (doc.tables().getOfficer(i).Number() == number)
            return &doc.tables().getOfficer(i);
    return nullptr;
}

int AdjutantModifier(KVORDocument& doc, AdjutantModifierOffset offset)
{
    const int number = GetAdjutantNumber(doc.corps().getCorpsInfo(), 0);
    const ov::model::OfficerRecord* r = FindOfficerRecord(doc, number);
    if (!r) {
        OV_LOG_DEBUG("home", "pDoc->getOfficerInfo is NULL : %d", number);
        return 0;
    }
    // The byte is signed: 0xF6 means -10, not 246.
    return int8_t(r->bytes[size_t(offset)]);
}

int GetBrokerRate(KVORDocument& doc, int broker)
{
    char name[16];
    std::snprintf(name, sizeof name, "broker%02d", broker);
    int32_t v = 0;
    ov::model::GetCampaignVariables().GetByName(name, &v);
    // The modifier is subtracted here, unlike in the other rates: 100 with a modifier of 5 gives
    // 95, with -5 it gives 105. A result of 0 or less becomes 1.
    const int rate = int(v) - AdjutantModifier(doc, ADJUTANT_BROKER);
    return rate <= 0 ? 1 : rate;
}

int MaintenanceRate(KVORDocument& doc, int classIndex)
{
    const int option = kMaintenanceAir + (classIndex == 1 || classIndex == 2 ? classIndex : 0);
    // Rounding matters because a float factor can lie just under its decimal value: 0.29f times
    // 100 is slightly below 29 and would truncate to 28.
    return int(std::lround(doc.getInvestFactor(option) * 100.0)) +
           AdjutantModifier(doc, ADJUTANT_MAINTENANCE);
}

// The factor works inversely: 1.25 gives 100 / 1.25 = 80, and a modifier of -5 makes that 75.
int ResearchCostRate(KVORDocument& doc)
{
    // A research factor of 0 would divide by zero: the plain rate then.
    const float factor = doc.getInvestFactor(kResearch);
    const int base = factor == 0.0f ? 100 : int(std::lround(100.0 / factor));
    return base + AdjutantModifier(doc, ADJUTANT_RESEARCH);
}

int MedicalPlaces(int level)
{
    return ov::rules::MedicalPlaces(level);
}

int MedicalRecoveryPerTurn(KVORDocument& doc)
{
    const int patients = doc.corps().getCorpsInfo().CountTreatedCharacters();
    if (patients == 0)
        return 0;
    // The patients share one amount. A factor of 20 with modifier 10 gives 20 x 110 / 100 = 22;
    // among 4 patients that is 5.5, rounded up to 6, so a positive amount heals everyone by at
    // least 1.
    const double amount =
        doc.getInvestFactor(kMedical) * (100 + AdjutantModifier(doc, ADJUTANT_MEDICAL)) / 100.0;
    return int(std::ceil(amount / patients));
}

void ApplyMedicalRecovery(KVORDocument& doc, int turns)
{
    // Without patients there is nothing to share out (and nothing to divide by).
    const int recovery = MedicalRecoveryPerTurn(doc);
    // The share is fixed before the loop, so patients who leave treatment do not raise the
    // recovery of those who stay.
    if (recovery <= 0 || turns <= 0)
        return;
    const long long healed = static_cast<long long>(recovery) * turns;
    for (ov::model::CharacterRecord& c : doc.corps().getCorpsInfo().characters) {
        if (c.useByte == 0 || c.treatment == 0)
            continue;
        // Signed 64-bit arithmetic lets the difference go below zero instead of wrapping: 10 turns
        // left less 6 x 3 = 18 gives -8, stored as 0, and the patient leaves treatment.
        const long long left = static_cast<long long>(c.conditionValue) - healed;
        c.conditionValue = uint16_t(left > 0 ? left : 0);
        if (c.conditionValue == 0)
            c.treatment = 0;
    }
}

bool IsHangarOverCapacity(KVORDocument& doc)
{
    const MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    // Classes 2 to 4 map to options 63 to 65. The capacity drops its fraction, so 12.9 holds 12
    // units, and exactly 12 is not over.
    for (int c = 2; c <= 4; ++c)
        if (corps.CountUnitsByClass(doc, c) > int(doc.getInvestFactor(kAirHangar + c - 2)))
            return true;
    return false;
}

bool IsEmploymentListReady(const MyCorpsInfo_t& corps)
{
    return (corps.value668724 & 0xFF) != 0;
}

void ClearEmploymentList(MyCorpsInfo_t& corps)
{
    corps.selections.fill(kNone16);
    // Only the low byte is the ready mark; the upper bits of the field must survive.
    corps.value668724 &= ~0xFF;
}

int CountEmploymentCandidates(const MyCorpsInfo_t& corps)
{
    int n = 0;
    for (uint16_t s : corps.selections)
        n += s != kNone16;
    return n;
}

int CountInjured(const MyCorpsInfo_t& corps)
{
    return corps.CountConditionedCharacters();
}

bool MissionInUse(const ov::model::ScenarioInfoRecord& r)
{
    return r.bytes[2] != 0 || r.bytes[70] != 0;
}

int CountClearedStages(KVORDocument& doc)
{
    int cleared = 0;
    for (int i = 0; i < doc.tables().getScenarioInfoCount(); ++i) {
        const ov::model::ScenarioInfoRecord& r = doc.tables().getScenarioInfo(i);
        // Counting ends at the first unused record, so a cleared mission placed after a gap is not
        // counted.
        if (!MissionInUse(r))
            break;
        cleared += StageCleared(r.Number());
    }
    return cleared;
}

void RollEmploymentCandidates(KVORDocument& doc)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    const int cleared = CountClearedStages(doc);
    std::vector<uint16_t> pool;
    for (const ov::model::CharacterRecord& c : corps.characters) {
        if (!c.HasName() || c.GetRecruitKind() == kRecruitKindClosed || c.useByte != 0)
            continue;
        const int stage = c.GetRequiredStage();
        // The required stage has two meanings. With a nonzero recruit kind, 5 asks for stage 5
        // itself to be cleared; with kind 0 it asks for any five cleared stages. A stage of 0 is
        // met at once for kind 0 but not for the others.
        const bool met = c.GetRecruitKind() != 0 ? stage > 0 && StageCleared(stage) : cleared >= stage;
        if (met)
            pool.push_back(c.number);
    }
    // Emptying the slots first leaves none in those a small pool cannot fill.
    ClearEmploymentList(corps);
    for (int slot = 0; slot < kCandidateSlots && !pool.empty(); ++slot) {
        const int n = int(pool.size());
        // A single remaining member is taken without a draw, so the random stream does not
        // advance; changing that would shift later draws.
        const int pick = n == 1 ? 0 : doc.turn().randomRange(0, n - 1);
        const size_t at = size_t(pick >= 0 && pick < n ? pick : 0);
        corps.selections[size_t(slot)] = pool[at];
        // Removing the pick keeps a member from filling two slots.
        pool.erase(pool.begin() + std::ptrdiff_t(at));
    }
    // Set even when nobody qualified, or EnterHomeBase would take the empty list for one not yet
    // drawn.
    corps.value668724 |= 1;
}

int EnterHomeBase(KVORDocument& doc)
{
    ov::model::ScriptVariableTable& vars = ov::model::GetCampaignVariables();
    int32_t stage = -1;
    if (vars.GetByName("Select_Stage_ID", &stage) && stage >= 0)
        vars.SetByName("Select_Stage_ID", -1);
    vars.SetByName("Rank", 0);

    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    ov::model::HomeEntryState& entry = ov::model::GetHomeEntryState();
    int voice = -1;
    switch (entry.reason.load()) {
    case ov::model::HOME_ENTRY_BATTLE_ENDED:
        // Must precede the recovery, which reads the medical modifier of the current adjutant.
        voice = ApplyNextAdjutant(corps) ? 2 : 3;
        ApplyMedicalRecovery(doc, entry.value.load());
        RollEmploymentCandidates(doc);
        break;
    case ov::model::HOME_ENTRY_LOADED:
        voice = 0;
        // Number 0 counts as no adjutant too, like -1. Setting and then applying 1 replaces a
        // pending choice and leaves the next one at none.
        if (GetAdjutantNumber(corps, 0) < 1) {
            SetNextAdjutant(corps, 1);
            ApplyNextAdjutant(corps);
        }
        break;
    default:
        break;
    }
    // Spending the reason keeps a second entry from healing the patients again for the same
    // battle.
    entry.reason = ov::model::HOME_ENTRY_NONE;
    // After a battle the list is already marked ready, so this does not draw twice.
    if (!IsEmploymentListReady(corps))
        RollEmploymentCandidates(doc);
    return voice;
}

std::vector<PanelValue> HomePanelValues(KVORDocument& doc)
{
    const MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", ResearchCostRate(doc) / 100.0);
    std::vector<PanelValue> v{
        {"funds", Decimal(corps.funds)},
        {"members", Decimal(corps.CountCharacters())},
        {"barracks", Decimal(static_cast<long long>(doc.getInvestFactor(kBarracks)))},
        {"patients", Decimal(corps.CountTreatedCharacters())},
        {"medical", Decimal(MedicalPlaces(doc.turn().getRuleOptionRaw(kMedical)))},
        {"research", rate},
    };
    // Hangars: sea (class 4), land (3), air (2).
    const char* names[] = {"sea", "land", "air"};
    for (int h = 0; h < 3; ++h) {
        // Sea is h = 0: class 4, capacity option 63 + 4 - 2 = 65 and maintenance index 2.
        const int unitClass = 4 - h;
        const std::string n = names[h];
        v.push_back({n + "_units", Decimal(corps.CountUnitsByClass(doc, unitClass))});
        v.push_back({n + "_capacity",
                     Decimal(static_cast<long long>(doc.getInvestFactor(kAirHangar + unitClass - 2)))});
        v.push_back({n + "_rate", Decimal(MaintenanceRate(doc, unitClass - 2))});
    }
    return v;
}

int WeaponBoardIconIndex(int flags)
{
    // The icon number rises as the bit moves down, so the highest set bit wins: 0x44 gives 3 for
    // 0x40, not 7 for 0x04. Bit 0x01 alone gives -1.
    for (int icon = 1, bit = 0x100; bit >= 0x02; ++icon, bit >>= 1)
        if (flags & bit)
            return icon;
    return -1;
}

} // namespace ov::home
