// The corps' figures the home base shows and changes between battles: the
// adjutant and its modifiers, the facility rates, the medical recovery after
// a battle, the employment candidates and the information panel's values.
//
// Corps fields under their landed names: the adjutant pair is
// `stageNumbers` (current [0], next [1], signed 16-bit, -1 none), the
// employment candidates are `selections` (-1 none) with their ready byte in
// the low byte of `value668724`, a member's remaining injury turns are its
// `conditionValue`, and the patients are counted by `CountTreatedCharacters`.
#pragma once

#include <string>
#include <vector>

namespace ov::model {
class KVORDocument;
struct MyCorpsInfo_t;
struct OfficerRecord;
struct ScenarioInfoRecord;
} // namespace ov::model

namespace ov::home {

using ov::model::KVORDocument;
using ov::model::MyCorpsInfo_t;

// --- The adjutant ---
// The current (0) or the next chosen (1) adjutant number; -1 none.
int GetAdjutantNumber(const MyCorpsInfo_t& corps, int which);
void SetNextAdjutant(MyCorpsInfo_t& corps, int number);
// A next adjutant that differs from the current one becomes current (the
// next is none again): true then.
bool ApplyNextAdjutant(MyCorpsInfo_t& corps);
// The officer record with that number among the document's, or null.
const ov::model::OfficerRecord* FindOfficerRecord(KVORDocument& doc, int number);

// Byte offsets of the adjutant's signed modifiers in its officer record.
enum AdjutantModifierOffset
{
    ADJUTANT_MAINTENANCE = 6732,
    ADJUTANT_BROKER = 6733,
    ADJUTANT_RESEARCH = 6734,
    ADJUTANT_MEDICAL = 6735,
};
// The current adjutant's modifier; 0 without an adjutant record (logged at debug level).
int AdjutantModifier(KVORDocument& doc, AdjutantModifierOffset offset);

// --- Rates ---
// Broker n's price rate in percent: "broker%02d" less the broker modifier, at least 1.
int GetBrokerRate(KVORDocument& doc, int broker);
// Maintenance rate of class 0 air, 1 land, 2 sea (any other: air) in percent.
int MaintenanceRate(KVORDocument& doc, int classIndex);
// Research cost rate in percent: 100 / the research factor (100 when the
// factor is 0), plus the research modifier.
int ResearchCostRate(KVORDocument& doc);
// Places of the medical facility at a level: 5 (0-3), 10 (4-8), 15 (9 on).
int MedicalPlaces(int level);
// Injury turns each patient recovers per turn of battle; 0 without patients.
int MedicalRecoveryPerTurn(KVORDocument& doc);
// After a battle of `turns` turns: each patient's injury turns go down by
// the recovery times the turns; a patient at 0 leaves treatment.
void ApplyMedicalRecovery(KVORDocument& doc, int turns);
// Units of a hangar class exceed the hangar's capacity.
bool IsHangarOverCapacity(KVORDocument& doc);

// --- Employment ---
bool IsEmploymentListReady(const MyCorpsInfo_t& corps);
void ClearEmploymentList(MyCorpsInfo_t& corps);
int CountEmploymentCandidates(const MyCorpsInfo_t& corps);
int CountInjured(const MyCorpsInfo_t& corps);
// A mission record in use: the mission list ends at the first one that is not.
bool MissionInUse(const ov::model::ScenarioInfoRecord& r);
// Missions whose "m%03d_clear_flag" is above 0, up to the first unused mission record.
int CountClearedStages(KVORDocument& doc);
// Up to ten new candidates, drawn by the document's random stream among the
// named members not in use whose stage requirement is met; the list is
// ready afterwards, even when empty.
void RollEmploymentCandidates(KVORDocument& doc);

// --- Entering the home base ---
// What the corps goes through each time the story enters the home base:
// "Select_Stage_ID" goes back to -1 and "Rank" to 0; by the entry reason,
// after a battle (2) the next adjutant takes over, the patients recover
// for the battle's turns and new candidates are drawn; after a load (1) a
// corps without an adjutant gets adjutant 1. The reason is then spent; a
// candidate list that is not ready is drawn. The answer is the adjutant's
// voice situation: 2 a new adjutant after a battle, 3 the same one, 0 after
// a load, -1 none.
int EnterHomeBase(KVORDocument& doc);

// --- The information panel ---
struct PanelValue
{
    std::string name;
    std::string text;
};
// Funds, members, barracks capacity, patients, medical places, research
// rate, and per hangar (sea, land, air) units, capacity and maintenance rate.
std::vector<PanelValue> HomePanelValues(KVORDocument& doc);

// The board icon of a weapon's flag word: 1 for 0x100 down to 8 for 0x02,
// the highest bit first; -1 for none.
int WeaponBoardIconIndex(int flags);

} // namespace ov::home
