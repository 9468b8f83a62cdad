/*
 * Scores a battle in four tabs, rates the result and writes what is left of the side back into the
 * corps. Each tab function reads the document and returns a score, a maximum, the listed entries
 * and some figures; Evaluate combines four scores and maxima into ranks, a multiplier and a bonus.
 * Weapon and base values come from one point table, read by ParseResultPoints. CommitToCorps is
 * the step that changes the document, and it keeps no note of having run, so a caller must run it
 * once per battle.
 */
#include "tactical_windows/result_scoring.h"

#include "engine/core/byte_io.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "model/base_table.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/training_number.h"
#include "model/weapon_info.h"
#include "platform/p_achievement.h"
#include "rules/corps/corps_funds.h"
#include "rules/framework/doc_adapter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace ov::platform;

using ov::model::KVORDocument;
using ov::model::TroopRecord;
using ov::model::WeaponInfo_t;

namespace ov::tactical_windows {

namespace resultscore {

namespace {

// Troops with this flag bit count neither in the survival figures nor in the defence tab.
constexpr int kReserveFlag = 0x40;
constexpr int kHeadquartersType = 34;
// Bounds both the lost members read from the side log and the final pass over all members.
constexpr int kCorpsMemberLimit = 800;
// Compared with a member's number, not the index: from 500 on, the returned unit is stored without
// its member.
constexpr int kNamedMemberLimit = 500;
constexpr int kMaxReturnedExperience = 40500;
constexpr int kExperienceAchievement = 9;
// Altitude layers of a weapon.
constexpr int kLayerHighAir = 1, kLayerLowAir = 2, kLayerGround = 3, kLayerSea = 4, kLayerUnderwater = 5;

const WeaponInfo_t& WeaponOf(const KVORDocument& doc, int number)
{
    return doc.tables().getWeaponInfo(number);
}

// The table is searched by the number held in the weapon's own record, not by the argument.
int WeaponPoints(const KVORDocument& doc, const std::vector<ResultPointRecord>& table, int number)
{
    return PointsOf(table, WeaponOf(doc, number).number);
}

std::string WeaponName(const KVORDocument& doc, int number)
{
    const char* n = WeaponOf(doc, number).name;
    return n ? n : "";
}

int StateOf(KVORDocument& doc, int side)
{
    return doc.sides().getSide(side & 7).result;
}

// The weapon a returned troop comes back as: its own, or its alternate when
// that moves further with armament set 0.
int ReturnedWeapon(const KVORDocument& doc, const TroopRecord& t)
{
    const WeaponInfo_t& w = WeaponOf(doc, t.weaponNo);
    // The target is stored plus one so that 0 can mean none: 101 stands for weapon 100. With equal
    // move ranges the troop keeps its own weapon.
    if (w.upgradeTarget != 0) {
        const int alt = int(w.upgradeTarget) - 1;
        if (WeaponOf(doc, alt).sets[0].moveRange > w.sets[0].moveRange)
            return alt;
    }
    return t.weaponNo;
}

// Copies only the state of the troop. Weapon, member and equipment are already set by
// AddUnitWithValues, and the name is left to the caller.
void CopyTroopInto(const TroopRecord& t, ov::model::CorpsUnitRecord& u)
{
    u.members = t.members;
    u.ammo = t.ammo;
    u.fuel = t.fuel;
    u.armamentSet = t.armamentSet;
    // Experience of 41000 is stored as 40500. The achievement is unlocked at exactly 40500 too,
    // not only when something is cut off.
    u.experience = std::min<uint32_t>(t.experience, kMaxReturnedExperience);
    if (t.experience >= uint32_t(kMaxReturnedExperience))
        p_achievement_unlock(kExperienceAchievement, 1);
}

} // namespace

// Null data gives an empty list, and leftover bytes too few for a whole record are ignored. The
// reserved bytes are kept so that WriteResultPoints can put them back unchanged.
std::vector<ResultPointRecord> ParseResultPoints(const uint8_t* data, size_t size)
{
    std::vector<ResultPointRecord> out;
    if (!data)
        return out;
    const size_t n = size / kResultPointRecordSize;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = data + i * kResultPointRecordSize;
        ResultPointRecord& rec = out[i];
        rec.key = ov::LoadU16(r);
        std::memcpy(rec.reserved.data(), r + 2, rec.reserved.size());
        rec.points = ov::LoadU16(r + 34);
        rec.extra = ov::LoadU16(r + 36);
    }
    return out;
}

// Uses the same offsets as ParseResultPoints (0, 2, 34, 36); a change to one must be made in the
// other.
std::vector<uint8_t> WriteResultPoints(const std::vector<ResultPointRecord>& records)
{
    std::vector<uint8_t> out(records.size() * kResultPointRecordSize);
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* r = out.data() + i * kResultPointRecordSize;
        ov::StoreU16(r, records[i].key);
        std::memcpy(r + 2, records[i].reserved.data(), records[i].reserved.size());
        ov::StoreU16(r + 34, records[i].points);
        ov::StoreU16(r + 36, records[i].extra);
    }
    return out;
}

// The first record wins when a key occurs twice. The pointer leads into the table and is good only
// while that vector is not changed.
const ResultPointRecord* FindResultPoint(const std::vector<ResultPointRecord>& table, int key)
{
    for (const ResultPointRecord& r : table)
        if (r.key == key)
            return &r;
    return nullptr;
}

// A key without a record is worth 0, so such a weapon or base adds nothing to either score or
// maximum.
int PointsOf(const std::vector<ResultPointRecord>& table, int key)
{
    const ResultPointRecord* r = FindResultPoint(table, key);
    return r ? r->points : 0;
}

const char* RankPicture(Rank rank)
{
    switch (rank) {
    case Rank::S:
        return "/UI/RESULT/RES_RANK_S.QVA";
    case Rank::A:
        return "/UI/RESULT/RES_RANK_A.QVA";
    case Rank::B:
        return "/UI/RESULT/RES_RANK_B.QVA";
    case Rank::C:
        return "/UI/RESULT/RES_RANK_C.QVA";
    case Rank::F:
        return "/UI/RESULT/RES_RANK_F.QVA";
    case Rank::DefLine:
        return "/UI/RESULT/RES_RANK_DEF_LINE.QVA";
    case Rank::D:
    default:
        return "/UI/RESULT/RES_RANK_D.QVA";
    }
}

char RankLetter(Rank rank)
{
    // Indexed by the value of the rank, so the letters must follow the order of the Rank values,
    // with the dash for DefLine.
    static constexpr char LETTERS[] = {'S', 'A', 'B', 'C', 'D', 'F', '-'};
    return LETTERS[int(rank)];
}

// A row with nothing to win rates 0 instead of dividing by zero.
float RowRatio(int score, int maximum)
{
    return maximum == 0 ? 0.0f : float(score) / float(maximum);
}

float TotalRatio(int scoreSum, int maximumSum)
{
    // A sum of 0 rates 0; so does a maximum of 0 (nothing to divide by).
    return scoreSum == 0 || maximumSum == 0 ? 0.0f : float(scoreSum) / float(maximumSum);
}

Rank RankOf(int resultState, float ratio)
{
    if (resultState == kStateWithdrawal)
        return Rank::F;
    if (ratio >= 0.9f)
        return Rank::S;
    if (ratio >= 0.75f)
        return Rank::A;
    if (ratio >= 0.6f)
        return Rank::B;
    if (ratio >= 0.45f)
        return Rank::C;
    return Rank::D;
}

float MultiplierOf(int resultState, float ratio)
{
    return ov::rules::ResultMultiplier(resultState, ratio);
}

// Gives two decimals: 1.5 becomes "1.50".
std::string MultiplierText(float multiplier)
{
    char text[32];
    std::snprintf(text, sizeof text, "%01.2f", double(multiplier));
    return text;
}

int BonusOf(int scoreSum, float multiplier)
{
    return ov::rules::ResultBonus(scoreSum, multiplier);
}

// The fraction is cut off, not rounded: a ratio of 0.756 gives 75.
int GradePercentage(float totalRatio)
{
    return std::clamp(int(totalRatio * 100.0f), 0, 100);
}

int GradeCounterOf(int gradePercentage)
{
    // One counter for each step of ten percent: 75 picks index 7, which is counter 1. The eleventh
    // entry is needed because 100 gives index 10.
    static constexpr int GRADES[11] = {6, 6, 5, 5, 4, 3, 2, 1, 0, 0, 0};
    return GRADES[std::clamp(gradePercentage, 0, 100) / 10];
}

// Whole division makes the points drop once in five turns: turn 12 gives 10000 - 2 * 500 = 9000,
// and turns 0 to 4 keep the full 10000.
int SpeedPoints(int resultState, int turn)
{
    return resultState == kStateWithdrawal ? 0 : 10000 - (turn / 5) * 500;
}

// Outcome, speed and survival bring up to 10000 each, which makes the maximum of 30000.
TabResult BasicTab(KVORDocument& doc, int side)
{
    TabResult r;
    const int state = StateOf(doc, side);
    // A mark of -1 stays for states that set none, such as an undecided battle.
    int outcome = 0, mark = -1;
    switch (state) {
    case kStateVictory:
        outcome = 10000, mark = 0;
        break;
    case kStateDefeat:
        outcome = 2500, mark = 1;
        break;
    case kStateUndecided:
    case 2:
        outcome = 2500;
        break;
    // The outcome stays 0 and SpeedPoints gives 0 as well, so after a withdrawal only survival can
    // score.
    case kStateWithdrawal:
        mark = 3;
        break;
    default:
        break;
    }
    const int turn = doc.turn().phase().GetTurn();
    const int speed = SpeedPoints(state, turn);
    int left = 0, total = 0;
    for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
        const TroopRecord& t = doc.sides().getTroop(side, i);
        if (t.presence == 0 || (t.flags & kReserveFlag))
            continue; // an empty slot, or a reserve troop
        // Troops without members still count in the total and are listed, with a false last field.
        ++total;
        const bool hasMembers = t.CountMembers() != 0;
        left += hasMembers;
        r.entries.push_back({t.weaponNo, WeaponName(doc, t.weaponNo), 0, hasMembers});
    }
    // Multiplying first keeps the fraction in whole numbers: 7 of 9 troops left gives 70000 / 9 =
    // 7777.
    const int survival = total > 0 ? left * 10000 / total : 0;
    r.score = outcome + speed + survival;
    r.maximum = 30000;
    r.figures = {outcome, mark, turn, speed, left, total, survival, 0};
    return r;
}

// The score is the worth of the troops this side destroyed; the maximum adds the enemies still
// standing. With 300 points destroyed and 100 left, the tab shows 300 of 400.
TabResult DestructionTab(KVORDocument& doc, int side, const std::vector<ResultPointRecord>& table)
{
    TabResult r;
    for (int s = 0; s < 8; ++s)
        for (int n = 0; n < ov::model::kSideLogEntries; ++n) {
            const ov::model::SideLogEntry& e = doc.sides().getSideLogEntry(s, n);
            // Turn 0 marks an unused entry. kind1 holds a side number plus one, so 0 matches no
            // side.
            if (e.turn == 0 || int(e.kind1) - 1 != side)
                continue;
            const int points = WeaponPoints(doc, table, e.weaponNo);
            r.score += points;
            r.maximum += points;
            r.entries.push_back({e.weaponNo, WeaponName(doc, e.weaponNo), points, true});
        }
    int air = 0, ground = 0, sea = 0;
    for (int s = 0; s < 8; ++s) {
        if (s == side || doc.sides().isFriendlySide(s, side))
            continue;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            const TroopRecord& t = doc.sides().getTroop(s, i);
            // A troop with no members left is not counted here, so a logged loss enters the
            // maximum only once.
            if (!t.IsActive() || t.CountMembers() == 0)
                continue;
            r.maximum += WeaponPoints(doc, table, t.weaponNo);
            const int layer = WeaponOf(doc, t.weaponNo).layer;
            // The comparisons add 0 or 1. The figures thus count the enemies still standing in the
            // air, on the ground and at sea, not those destroyed.
            air += layer == kLayerHighAir || layer == kLayerLowAir;
            ground += layer == kLayerGround;
            sea += layer == kLayerSea || layer == kLayerUnderwater;
        }
    }
    r.figures = {air, ground, sea, 0, 0, 0, 0, 0};
    return r;
}

// Covers the friendly sides without the side itself. When there are none, score and maximum both
// stay 0, which RowRatio turns into 0.
TabResult DefenceTab(KVORDocument& doc, int side, const std::vector<ResultPointRecord>& table)
{
    TabResult r;
    int left = 0, total = 0;
    for (int s = 0; s < 8; ++s) {
        if (s == side || !doc.sides().isFriendlySide(s, side))
            continue;
        for (int i = 0; i < doc.sides().getTroopCount(s); ++i) {
            const TroopRecord& t = doc.sides().getTroop(s, i);
            if (t.presence == 0 || (t.flags & kReserveFlag))
                continue;
            const int points = WeaponPoints(doc, table, t.weaponNo);
            r.maximum += points;
            ++total;
            const bool hasMembers = t.CountMembers() != 0;
            if (hasMembers) {
                r.score += points;
                ++left;
            }
            // A lost troop is listed with 0 points, though its worth stays in the maximum.
            r.entries.push_back({t.weaponNo, WeaponName(doc, t.weaponNo), hasMembers ? points : 0, hasMembers});
        }
    }
    r.figures = {left, total, 0, 0, 0, 0, 0, 0};
    return r;
}

// Each base raises the maximum, but only those held by the side or a friend raise the score: two
// of five bases worth 100 each give 200 of 500.
TabResult OccupationTab(KVORDocument& doc, int side, const std::vector<ResultPointRecord>& table)
{
    TabResult r;
    int others = 0, neutral = 0;
    for (int n = 0; n < doc.bases().getBaseCount(); ++n) {
        const ov::model::BaseRecord* b = doc.bases().getBaseChecked(n);
        if (!b)
            continue;
        // The offset moves the land numbers to keys of their own, so bases and weapons can share
        // one table.
        const int points = PointsOf(table, kBaseKeyOffset + b->land);
        r.maximum += points;
        // The owner is stored plus one; 0 becomes -1 here and means a neutral base.
        const int owner = int(b->owner1) - 1;
        if (owner < 0) {
            ++neutral;
        } else if (owner == side || doc.sides().isFriendlySide(owner, side)) {
            r.score += points;
            const char* name = doc.tables().getLandInfo(b->land).name;
            // Reads at most 14 bytes, so a name that fills its field without a closing zero is not
            // overrun.
            r.entries.push_back({b->land, std::string(name, strnlen(name, 14)), points, true});
        } else {
            ++others;
        }
    }
    r.figures = {others, neutral, 0, 0, 0, 0, 0, 0};
    return r;
}

// The tab numbers match the rows of Evaluate, where row 2 is the defence tab. Numbers other than 0
// to 2 give the occupation tab.
TabResult BuildTab(KVORDocument& doc, int tab, int side, const std::vector<ResultPointRecord>& table)
{
    switch (tab) {
    case 0:
        return BasicTab(doc, side);
    case 1:
        return DestructionTab(doc, side, table);
    case 2:
        return DefenceTab(doc, side, table);
    default:
        return OccupationTab(doc, side, table);
    }
}

// Index 4 of the ranks and failed flags is the total. Its ratio comes from the sums, not from the
// mean of the rows: 24000 of 30000 and 100 of 10000, with the other rows empty, give 24100 / 40000
// = 0.6025, a B.
Evaluation Evaluate(int resultState, int friendMask, const std::array<int, 4>& scores,
                    const std::array<int, 4>& maxima)
{
    Evaluation e;
    e.scores = scores;
    e.maxima = maxima;
    for (int row = 0; row < 4; ++row) {
        e.ratios[size_t(row)] = RowRatio(scores[size_t(row)], maxima[size_t(row)]);
        e.scoreSum += scores[size_t(row)];
        e.maximumSum += maxima[size_t(row)];
        e.ranks[size_t(row)] = RankOf(resultState, e.ratios[size_t(row)]);
        e.failed[size_t(row)] = resultState == kStateWithdrawal || scores[size_t(row)] == 0;
    }
    // Replaces only the rank shown for defence; the row's score and maximum stay in the sums.
    if (friendMask == 0 || friendMask == 1)
        e.ranks[2] = Rank::DefLine;
    e.totalRatio = TotalRatio(e.scoreSum, e.maximumSum);
    e.ranks[4] = RankOf(resultState, e.totalRatio);
    e.failed[4] = resultState == kStateWithdrawal || e.scoreSum == 0;
    e.multiplier = MultiplierOf(resultState, e.totalRatio);
    e.bonus = BonusOf(e.scoreSum, e.multiplier);
    return e;
}

// The side on turn is taken when a person plays it; otherwise the search goes by result. The
// answer is always an index from 0 to 7, even when no side fits.
int ResultSideOf(KVORDocument& doc)
{
    const int current = doc.turn().phase().GetCurrentSide();
    if (current >= 0 && current < 8 && ov::rules::IsHumanSide(doc, current))
        return current;
    // The person-played side: result 0 first, then any but 0 and 1, then 1.
    for (int want : {0, 2, 1})
        for (int s = 0; s < 8; ++s) {
            // In this loop 2 is not a result to match but stands for results other than 0 and 1.
            if (!ov::rules::IsHumanSide(doc, s))
                continue;
            const int v = doc.sides().getSide(s).result;
            if ((want == 2 && v != 0 && v != 1) || (want != 2 && v == want))
                return s;
        }
    // Reached only when no side is played by a person.
    for (int s = 0; s < 8; ++s)
        if (doc.sides().getSide(s).IsInPlay())
            return s;
    return current >= 0 && current < 8 ? current : 0;
}

int TrainingNumberOf(const KVORDocument& doc)
{
    return ov::model::GetTrainingNumber(doc.turn().phase());
}

int ChartCounterOf(int kind)
{
    static constexpr int COUNTERS[5] = {0, 4, 5, 2, 3};
    // Kinds outside 0 to 4 use the nearest end. Kind 3, for example, reads counter 2.
    return COUNTERS[std::clamp(kind, 0, 4)];
}

int ChartRecordCount(const KVORDocument& doc)
{
    // The cast only gets past an accessor that is not const; nothing but the size is read.
    return int(const_cast<KVORDocument&>(doc).sides().lists().situations.size());
}

// Turns each record into shares of one counter: values of 30 and 10, with the other sides at 0,
// become 75 and 25 percent. Places beyond the last record keep the 0 they start with.
ChartValues BuildChartValues(KVORDocument& doc, int kind)
{
    ChartValues values{};
    const std::vector<ov::model::SituationRecord> records = doc.sides().lists().situations;
    const int counter = ChartCounterOf(kind);
    // The plot holds records 0-100; a longer history keeps its first 101.
    const size_t n = std::min<size_t>(records.size(), kChartRecords);
    for (size_t t = 0; t < n; ++t) {
        // A 64-bit sum leaves room for adding eight sides without overflow.
        int64_t sum = 0;
        for (int s = 0; s < 8; ++s)
            sum += records[t].values[size_t(s)][size_t(counter)];
        // A record in which the sides add up to 0 gives 0 for each side, as there is nothing to
        // divide by.
        for (int s = 0; s < 8; ++s)
            values[size_t(s)][t] =
                sum == 0 ? 0.0f : float(records[t].values[size_t(s)][size_t(counter)]) * 100.0f / float(sum);
    }
    return values;
}

// Steps 1 to 5 run only when the training number is 0; a training battle goes straight to the
// funds and the bonus. The report counts units added, captured units, lost members and troops left
// out for want of room.
CommitReport CommitToCorps(KVORDocument& doc, int side, int gradePercentage)
{
    CommitReport report;
    ov::model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    side &= 7;
    if (TrainingNumberOf(doc) == 0) {
        // 1. The side's active troops come back as hangar units.
        for (int i = 0; i < doc.sides().getTroopCount(side); ++i) {
            const TroopRecord& t = doc.sides().getTroop(side, i);
            if (!t.IsActive() || WeaponOf(doc, t.weaponNo).unitType == kHeadquartersType)
                continue;
            const int member = t.GetCharacterIndex();
            const int slot = corps.AddUnitWithValues(doc, ReturnedWeapon(doc, t), member, t.equipment.data());
            // A negative slot means that the hangar took no unit. The troop is left out, its
            // member's condition is not written back either, and the loop goes on with the next
            // troop.
            if (slot < 0) {
                OV_LOG_WARN("results", "hangar full: troop %d of side %d not returned", i, side);
                ++report.skippedFull;
                continue;
            }
            ov::model::CorpsUnitRecord& u = *corps.GetHangarUnit(slot);
            u.nameKind = 2;
            // Clearing first leaves zeros behind a shorter name, and strnlen stops at the end of a
            // name that fills its field.
            u.weaponName.fill(0);
            std::memcpy(u.weaponName.data(), t.name.data(), strnlen(t.name.data(), t.name.size()));
            CopyTroopInto(t, u);
            ++report.unitsAdded;
            // A troop without a member has nothing to write back.
            if (ov::model::CharacterRecord* c = member >= 0 ? corps.GetCharacter(member) : nullptr) {
                // A member numbered 500 or higher is taken off the unit, and the condition is not
                // stored; lower numbers keep the unit and receive the troop's condition.
                if (c->number >= kNamedMemberLimit)
                    u.ClearMember();
                else
                    c->conditionValue = t.condition;
            }
        }
        // 2. Members the side lost in battle.
        for (int n = 0; n < ov::model::kSideLogEntries; ++n) {
            const ov::model::SideLogEntry& e = doc.sides().getSideLogEntry(side, n);
            if (e.turn == 0 || e.characterIndex >= kCorpsMemberLimit)
                continue;
            if (ov::model::CharacterRecord* c = corps.GetCharacter(e.characterIndex)) {
                // Must come after the first step, which may have written a troop's condition to
                // the same member; the value for a loss has to be the last one.
                c->conditionValue = 100;
                ++report.membersLost;
            }
        }
        // 3. Captured troops.
        for (const TroopRecord& t : doc.sides().lists().sideTroops[size_t(side)]) {
            if (!t.IsActive() || WeaponOf(doc, t.weaponNo).unitType == kHeadquartersType)
                continue;
            // Captured troops come without a member, hence the -1, and unlike the side's own
            // troops they do not bring their name along.
            const int slot = corps.AddUnitWithValues(doc, ReturnedWeapon(doc, t), -1, t.equipment.data());
            if (slot < 0) {
                OV_LOG_WARN("results", "hangar full: a captured troop of side %d not returned", side);
                ++report.skippedFull;
                continue;
            }
            CopyTroopInto(t, *corps.GetHangarUnit(slot));
            ++report.capturedAdded;
        }
        // 4. The grade counter.
        corps.BumpCounter(GradeCounterOf(gradePercentage));
        // 5. Members free for the next scenario, their skills usable again.
        for (int n = 0; n < kCorpsMemberLimit; ++n) {
            ov::model::CharacterRecord* c = corps.GetCharacter(n);
            if (!c)
                continue;
            // Enlisted members keep their dead and aboard bits; only the sortie bit is cleared for
            // every member found.
            if (!c->IsEnlisted())
                c->flags &= uint8_t(~(ov::model::CHARACTER_DEAD | ov::model::CHARACTER_ABOARD));
            c->flags &= uint8_t(~ov::model::CHARACTER_IN_SORTIE);
            c->skillUsed = 0;
        }
    }
    // 6, 7. Funds, and the battle bonus values.
    ov::rules::CommitResultFunds(doc, side);
    // Training battles reach this line too, so the bonus values are reset whichever way the
    // function went.
    doc.turn().phase().SetTrainingBonus(0, 0);
    return report;
}

} // namespace resultscore

}  // namespace ov::tactical_windows
