// KVORDocument lifecycle and the loading of the data tables.
#include "model/document_parts.h"

#include "host/base/log.h"

#include "engine/core/byte_io.h"
#include "model/data_access.h"
#include "model/sjis_strings.h"
#include "model/sjis_text.h"

#include "system/media_links.h"
#include "system/quit_flag.h"

#include <atomic>
#include <cstdio>
#include <cstring>

using namespace ov::system;

namespace ov::model {

namespace {
std::atomic<KVORDocument*> g_document{nullptr};
} // namespace

KVORDocument* GetGameDocument()
{
    return g_document.load();
}
void SetGameDocument(KVORDocument* doc)
{
    g_document.store(doc);
}

// The factors are ten 4-byte floats starting at byte 81 of the record, so level 2 is read from
// byte 89. Levels outside 0-9 are clamped first, which keeps the read inside those ten entries.
// The bits go through memcpy because reinterpreting the integer through a pointer cast would break
// the aliasing rules.
float InvestRecord::Factor(int level) const
{
    if (level < 0)
        level = 0;
    if (level > 9)
        level = 9;
    uint32_t bits = LoadU32(&bytes[81 + 4 * level]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

KVORDocument::KVORDocument()
    : partTables_(new DocumentTables), partMap_(new HexMap), partSides_(new SidesAndTroops),
      partBases_(new BaseTable), partTurn_(new TurnState), partCorps_(new CorpsState),
      partScenario_(new ScenarioState), partEvents_(new DocumentEvents(*this)),
      partDeployment_(new Deployment(*this)), core_(new DocumentCore)
{
    // The event state's block table points into the parts made above.
    fillMapBlockTable(*this);
}

KVORDocument::~KVORDocument()
{
    // The turn thread outlives nothing of ours: tell it to stop for good.
    if (partTurn_->turnThread_) {
        // The thread object is only told to stop and then let go of; it is neither joined nor
        // deleted here.
        partTurn_->turnThread_->stopRequest.store(1);
        partTurn_->turnThread_->stopRequest2.store(1);
        partTurn_->turnThread_ = nullptr;
    }
    // A registered game document that goes away leaves no dangling pointer.
    KVORDocument* self = this;
    // The exchange succeeds only if the global pointer still names this document, so destroying
    // some other document leaves the registered one in place.
    g_document.compare_exchange_strong(self, nullptr);
    // The deployment and the events were built with a reference to this document, so they go
    // before the parts they can reach through it.
    delete partDeployment_;
    delete partEvents_;
    delete core_;
    delete partScenario_;
    delete partCorps_;
    delete partTurn_;
    delete partBases_;
    delete partSides_;
    delete partMap_;
    delete partTables_;
}

// When the file can't be opened, its path goes into missing_ and parse is not called. The caller
// gets no result, so it must reset its target beforehand, or set a flag inside parse as
// loadLandTable does.
template <class Parse> void KVORDocument::loadTableFile(const char* path, Parse&& parse)
{
    TextTableFile file;
    if (!file.Open(path)) {
        core_->missing_.emplace_back(path);
        OV_LOG_ERROR("model", "table file missing: %s (data root %s)", path, GetModelDataRoot().c_str());
        return;
    }
    parse(file);
    file.Close();
}

bool KVORDocument::loadBinary(const char* path, std::vector<uint8_t>& out)
{
    if (LoadDataFile(path, out))
        return true;
    core_->missing_.emplace_back(path);
    OV_LOG_ERROR("model", "table file missing: %s (data root %s)", path, GetModelDataRoot().c_str());
    return false;
}

// Resets the state first and then loads the tables in dependency order. The result is that of
// loadWeaponTable, which is true whenever it isn't told to skip; a file that could not be opened
// shows up in missing_ instead.
bool KVORDocument::initialize()
{
    core_->problems_.clear();
    core_->missing_.clear();
    partTurn_->ruleOptions_ = {};
    partMap_->mapHeader_ = MapHeader();
    partTurn_->phase_ = PhaseRecord();
    for (InvestRecord& r : partTables_->invest_)
        r = InvestRecord();
    partTurn_->firstByte_ = partTurn_->fourthByte_ = partTurn_->storyFlag_ = 0;
    partTurn_->handOver_.clear();
    partTurn_->turnThread_ = nullptr;
    for (auto& e : partTurn_->answerEvents_)
        e.reset();
    partTurn_->progressEvent_ = nullptr;
    partTurn_->mapCommandBusyFlag_ = nullptr;
    partTurn_->battleStateFlags_ = 0;
    partMap_->dirtyHexes_.clear();
    partTables_->arms_.index = {};
    partTables_->weapons_.index = {};
    for (auto& log : partSides_->sideLogs_)
        log = {};
    // Both index ranges are emptied for the eight sides, s and 100 + s.
    for (int s = 0; s < 8; ++s) {
        sides().setTroopArray(s, 0);
        sides().setTroopArray(100 + s, 0);
    }
    map().clearMapRecords();

    // A quit asked for while the tables load stays asked for.
    if (p_is_quit_requested())
        p_request_quit("KVORDocument::initialize()");
    loadLandTable();
    // The land and weapon loaders reset their own counts, but loadArmamentTable does not. Without
    // this line a missing file would leave the count of an earlier load in place.
    partTables_->arms_.count = 0;
    loadArmamentTable(false);
    // The weapon parser is handed the armament table, so the armaments must be loaded before this
    // call.
    bool result = loadWeaponTable(false);

    if (p_is_quit_requested())
        p_request_quit("KVORDocument::initialize()");

    loadResearchTable();
    partCorps_->seen_ = {};
    partMap_->charTableValues_.fill(0xFFFF);
    loadRuleClasses();
    loadProductionDefs();
    loadSkillTable();
    loadCharacters();
    loadOfficers();
    loadDevelopTable();
    initCorps(); // the corps starts from the character templates just read
    loadScenarioInfo();
    loadTrainingInfo();
    loadInvestTable();
    loadSystemMessages();
    partSides_->sideWeaponTableCopies_.clear();

    // Written directly because setRuleOption stores option n in byte n + 1 and so can't reach byte
    // 0.
    partTurn_->ruleOptions_[0] = 2; // the rule class byte
    partMap_->display_ = DisplaySettings();
    map().releasePointLists();
    core_->ready_ = 1;
    return result;
}

// ---- Land and armament ----

void KVORDocument::loadLandTable()
{
    partTables_->lands_.count = 0;
    // loadTableFile doesn't report a missing file to its caller, so the flag, set only when the
    // parser runs, tells ComputeSpecialLands whether a table was read.
    bool opened = false;
    loadTableFile(MakeDataPath("DATA/SLG/LAND.DAT", 1).c_str(), [&](TextTableFile& f) {
        opened = true;
        ParseLandTable(f, partTables_->lands_, core_->problems_);
    });
    ComputeSpecialLands(partTables_->lands_, opened);
}

void KVORDocument::loadArmamentTable(bool skip)
{
    if (skip)
        return;
    loadTableFile(MakeDataPath("DATA/SLG/WARM.DAT", 0).c_str(),
                  [&](TextTableFile& f) { ParseArmamentTable(f, partTables_->arms_, core_->problems_); });
}

// Returns a usable record for any number. With 10 lands, -3 gives record 0 and 12 gives record 9;
// an empty table gives a static blank record.
const LandRecord& DocumentTables::getLandInfo(int number) const
{
    static const LandRecord kNone{};
    if (lands_.count == 0)
        return kNone;
    if (number < 0)
        number = 0;
    return lands_.records[number < lands_.count ? number : lands_.count - 1];
}

const ArmamentRecord* DocumentTables::getArmament(int number) const
{
    if (number < 1 || number >= kArmamentIndexSize)
        return nullptr;
    // The index holds positions counted from 1, so 0 marks a number without an armament and
    // position 1 is records[0].
    int pos = arms_.index[number];
    return (pos >= 1 && pos <= arms_.count) ? &arms_.records[pos - 1] : nullptr;
}

void DocumentTables::setArmamentIndexEntry(int n, int v)
{
    if (n >= 0 && n < kArmamentIndexSize)
        arms_.index[n] = uint16_t(v);
}

// ---- Weapons ----

bool KVORDocument::loadWeaponTable(bool skip)
{
    if (skip)
        return false;
    partTables_->weapons_.count = 0;
    loadTableFile(MakeDataPath("DATA/SLG/WEAPON.DAT", 1).c_str(), [&](TextTableFile& f) {
        ParseWeaponTable(f, partTables_->weapons_, partTables_->arms_, core_->problems_);
    });
    return true;
}

int DocumentTables::getWeaponIndexEntry(int number) const
{
    if (number == WEAPON_PLACEHOLDER)
        number = WEAPON_PLACEHOLDER_AS;
    return (number >= 0 && number < kWeaponIndexSize) ? weapons_.index[number] : 0;
}

void DocumentTables::setWeaponIndexEntry(int number, int value)
{
    if (number >= 0 && number < kWeaponIndexSize)
        weapons_.index[number] = uint16_t(value);
}

bool DocumentTables::isWeaponKnown(int number) const
{
    return getWeaponIndexEntry(number) > 0;
}

// An unknown number falls back to record 0, which is also the record of position 1. The result
// can't tell the two apart, so a caller that cares must ask isWeaponKnown first.
const WeaponInfo_t& DocumentTables::getWeaponInfo(int number) const
{
    int entry = getWeaponIndexEntry(number);
    int pos = entry > 0 && entry <= kWeaponCapacity ? entry - 1 : 0;
    return weapons_.records[pos];
}

const char* DocumentTables::getUnitTypeName(int unitType)
{
    return (unitType >= 0 && unitType < UNIT_TYPE_COUNT) ? kUnitTypeKeywords[unitType] : "";
}

// Stops at the first bad troop. A weapon can fail in two ways: its number has no index entry, or
// the entry leads to a record that is not marked as defined.
bool KVORDocument::checkTroopWeapons() const
{
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < partSides_->troopCount_[s]; ++i) {
            const TroopRecord& t = sides().getTroop(s, i);
            if (!t.IsValid())
                continue;
            if (!tables().isWeaponKnown(t.weaponNo)) {
                OV_LOG_WARN("model", "Weapon No=%d is Unknown Weapon!!!!  cno=%d tno=%d", t.weaponNo, s, i);
                return false;
            }
            if (!tables().getWeaponInfo(t.weaponNo).isDefined) {
                OV_LOG_WARN("model", "Weapon No=%d is Unknown Weapon!!!! cno=%d tno=%d", t.weaponNo, s, i);
                return false;
            }
        }
    return true;
}

// Layers up to 2 use option 60, layers 3 and 6 option 61, layers 4 and 5 option 62. Another layer,
// such as 7, asks for option 0, for which getInvestFactor returns 0.
float KVORDocument::weaponCostFactor(const WeaponInfo_t& w) const
{
    int layer = w.GetLayerNo();
    if (layer <= 2)
        return getInvestFactor(60);
    if (layer == 3 || layer == 6)
        return getInvestFactor(61);
    if (layer == 4 || layer == 5)
        return getInvestFactor(62);
    return getInvestFactor(0);
}

// ---- Research and development ----

void KVORDocument::loadResearchTable()
{
    std::vector<uint8_t> data;
    partTables_->researchCount_ = 0;
    if (!loadBinary("/DATA/SLG/RESEARCH.DAT", data)) {
        // A failed load blanks the records as well as the count, because getResearchRecord checks
        // only the position and would go on returning old data.
        for (ResearchRecord& r : partTables_->research_)
            r = ResearchRecord();
        return;
    }
    partTables_->researchCount_ =
        ParseResearchTable(data.data(), data.size(), partTables_->research_, core_->problems_);
}

const ResearchRecord& DocumentTables::getResearchRecord(int weaponNumber) const
{
    static const ResearchRecord kNone{};
    int pos = getWeaponIndexEntry(weaponNumber);
    // Research records are indexed by the weapon position itself, not by position minus one as in
    // getWeaponInfo, so entry 0 is not handed out.
    return (pos > 0 && pos < kResearchCapacity) ? research_[pos] : kNone;
}

// Adds up one column over the levels reached: level 2 sums the bonuses of steps 0 and 1. A
// negative levels argument means the level the corps has reached now, and a weapon without a
// development record then gives 0.
int KVORDocument::sumResearchBonus(int u, int column, int levels) const
{
    if (levels < 0)
        levels = tables().getDevelopLevel(u, getDevelopPoints(u));
    if (column < 0 || column > 4 || levels <= 0)
        return 0;
    const ResearchRecord& r = tables().getResearchRecord(u);
    int sum = 0;
    for (int i = 0; i < levels && i < 3; ++i)
        sum += r.Bonus(i, column);
    return sum;
}

void KVORDocument::loadDevelopTable()
{
    // The vector is sized to full capacity at once and developCount_ tells how much of it is
    // filled. It stays 0 if the file is missing, so lookups find nothing.
    partTables_->develop_.assign(kDevelopCapacity, DevelopRecord());
    partTables_->developCount_ = 0;
    std::vector<uint8_t> data;
    if (!loadBinary("/DATA/INTER/DEVELOP.DAT", data))
        return;
    size_t n = data.size() / kDevelopRecordSize;
    if (n > size_t(kDevelopCapacity)) {
        core_->problems_.add("DEVELOP.DAT: %zu records, only %d kept", n, kDevelopCapacity);
        n = kDevelopCapacity;
    }
    for (size_t i = 0; i < n; ++i) {
        // The weapon number is at offset 0 and the three thresholds follow at offsets 2, 6 and 10.
        // They are not aligned, hence the byte-wise loads.
        const uint8_t* p = &data[i * kDevelopRecordSize];
        partTables_->develop_[i].weaponNo = LoadU16(p);
        for (int k = 0; k < 3; ++k)
            partTables_->develop_[i].thresholds[k] = LoadU32(p + 2 + 4 * k);
    }
    partTables_->developCount_ = int(n);
}

const DevelopRecord* DocumentTables::findDevelopRecord(int weaponNumber) const
{
    for (int i = 0; i < developCount_; ++i)
        if (develop_[i].weaponNo == weaponNumber)
            return &develop_[i];
    return nullptr;
}

// Counts the thresholds reached, stopping at the first one not met; equality counts as reached.
// With thresholds 100, 300 and 600, 300 points give level 2. A weapon without a record gives -1,
// so callers test for a level above 0.
int DocumentTables::getDevelopLevel(int weaponNumber, int64_t points) const
{
    const DevelopRecord* r = findDevelopRecord(weaponNumber);
    if (!r) {
        OV_LOG_ERROR("model", "*********ERROR develop level uid:%d*********", weaponNumber);
        return -1;
    }
    int level = 0;
    while (level < 3 && points >= int64_t(r->thresholds[level]))
        ++level;
    return level;
}

// Returns the first threshold strictly above the points. With 100, 300 and 600, 300 points give
// 600, and 700 points also give 600 because the last threshold is repeated once it is passed.
int64_t DocumentTables::getNextDevelopThreshold(int weaponNumber, int64_t points) const
{
    const DevelopRecord* r = findDevelopRecord(weaponNumber);
    if (!r)
        return 0;
    for (uint32_t t : r->thresholds)
        if (int64_t(t) > points)
            return t;
    return r->thresholds[2];
}

// With thresholds 100, 300 and 600, 350 points are level 2 and give 300. Below the first
// threshold, or without a record, the result is 0.
int64_t DocumentTables::getPrevDevelopThreshold(int weaponNumber, int64_t points) const
{
    const DevelopRecord* r = findDevelopRecord(weaponNumber);
    int level = getDevelopLevel(weaponNumber, points);
    return (r && level > 0) ? r->thresholds[level - 1] : 0;
}

// Points are kept by the weapon's table position, not by its number, so the weapon index must be
// loaded before points are read or written.
uint32_t KVORDocument::getDevelopPoints(int weaponNumber) const
{
    int pos = tables().getWeaponIndexEntry(weaponNumber);
    return pos < 6000 ? partCorps_->corps_->develop[pos].points : 0;
}

void KVORDocument::setDevelopPoints(int weaponNumber, uint32_t v)
{
    int pos = tables().getWeaponIndexEntry(weaponNumber);
    if (pos < 6000)
        partCorps_->corps_->develop[pos].points = v;
}

// The sum is made in 64 bits and clamped to the 32-bit range before it is stored: 10 points and
// -25 give 0 rather than wrapping round to a huge number.
void KVORDocument::addDevelopPoints(int weaponNumber, int64_t v)
{
    int64_t p = int64_t(getDevelopPoints(weaponNumber)) + v;
    setDevelopPoints(weaponNumber, uint32_t(p < 0 ? 0 : (p > 0xFFFFFFFFll ? 0xFFFFFFFFll : p)));
}

// Builds the weapon in a local record, first the plain entry, then the research bonuses, then the
// upgrade as alternate if chain is set, and hands it to result at the end. Character and equipment
// bonuses are not part of it.
void KVORDocument::buildSkilledWeapon(WeaponInfoAddSkill_t& result, int number, bool chain) const
{
    int level = tables().getDevelopLevel(number, getDevelopPoints(number));
    WeaponInfoAddSkill_t temp;
    temp.AssignBase(tables().getWeaponInfo(number));
    temp.RebuildAndDropAlternate(*this);
    if (level > 0) {
        int bonus[5];
        for (int k = 0; k < 5; ++k)
            bonus[k] = sumResearchBonus(number, k, level);
        ApplyResearchBonuses(temp, bonus);
    }
    if (temp.upgradeTarget && chain) {
        temp.AttachAlternate();
        if (temp.alternate) {
            WeaponInfoAddSkill_t up;
            // Passing false for chain ends the recursion after one step: the upgrade's own upgrade
            // is not built.
            buildSkilledWeapon(up, temp.upgradeTarget - 1, false);
            WeaponInfoAddSkill_t* keep = temp.alternate;
            *keep = up;
            keep->builtMark = 1; // taken from the pool
            up.alternate = nullptr;
        }
    }
    temp.builtMark = 1;
    // The assignment below overwrites the alternate pointer in result, so an alternate it already
    // holds must be dropped first.
    result.DropAlternate();
    result = temp;
    temp.alternate = nullptr; // the result took it over
}

int KVORDocument::skilledSetAmmo(int number, int set, int slot) const
{
    WeaponInfoAddSkill_t w;
    // Builds a whole record for each query. The upgrade is left out, since only this weapon's own
    // ammunition is read.
    buildSkilledWeapon(w, number, false);
    return w.GetSetAmmo(set, slot);
}

void CorpsState::markWeaponSeen(int position, bool alsoOwned)
{
    // Bits are only added: seen sets bit 0 and owned sets bits 0 and 1, so marking a weapon as
    // seen later doesn't lose the owned bit.
    if (position >= 0 && position < 800)
        seen_[position] |= alsoOwned ? 0x03 : 0x01;
}

// ---- Rule classes, production ----

void KVORDocument::loadRuleClasses()
{
    // Once a class fails to parse, the classes after it are not read, but the loop still resets
    // and numbers them. A missing file doesn't set the flag, because the parser isn't called then.
    bool stopped = false;
    for (int c = 0; c < 4; ++c) {
        RuleClassRecord& rec = partTables_->ruleClasses_[c];
        rec = RuleClassRecord();
        rec.options[0] = uint8_t(c);
        if (stopped)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "CLASS%d.RUL", c);
        loadTableFile(MakeDataPath(name, 12).c_str(), [&](TextTableFile& f) {
            if (!ParseRuleClass(f, rec, c, core_->problems_))
                stopped = true;
        });
    }
}

void TurnState::setRuleOption(int n, int value)
{
    // Byte 0 of the block holds the rule class, so option n lives in byte n + 1: option 63 is byte
    // 64. Other numbers are ignored, and the value is cut to a byte.
    if (n >= 0 && n + 1 < int(kRuleOptionBlockSize))
        ruleOptions_[n + 1] = uint8_t(value);
}

void KVORDocument::loadProductionDefs()
{
    for (int i = 0; i < 24; ++i) {
        ProductionDefRecord& rec = partTables_->productionDefs_[i];
        rec = ProductionDefRecord();
        // The first four definitions get keys 0-3 and the other twenty get 100-119. Entry 4, for
        // example, has key 100 and reads PROUSR00.DAT.
        rec.key = uint8_t(i < 4 ? i : i + 96);
        char name[32];
        if (i < 4)
            std::snprintf(name, sizeof name, "PRODEF%02d.DAT", i);
        else
            std::snprintf(name, sizeof name, "PROUSR%02d.DAT", i - 4);
        TextTableFile file;
        // Most definitions are optional: a missing one means 100 percent land.
        if (file.Open(MakeDataPath(name, 13).c_str()))
            ParseProductionDef(file, rec, core_->problems_);
        // Runs for a missing file too, since the blank record also has to end up with complete
        // shares.
        NormaliseShares(rec);
    }
}

const ProductionDefRecord* DocumentTables::findProductDef(int key) const
{
    for (const ProductionDefRecord& r : productionDefs_)
        if (r.key == key)
            return &r;
    return nullptr;
}

// ---- Skills, characters, officers ----

void KVORDocument::loadSkillTable()
{
    for (SkillRecord& s : partTables_->skills_)
        s = SkillRecord();
    std::vector<uint8_t> data;
    if (!loadBinary("DATA/SLG/SKILL.DAT", data))
        return;
    size_t n = data.size() / kSkillRecordSize;
    if (data.size() < kSkillCount * kSkillRecordSize)
        core_->problems_.add("SKILL.DAT: %zu bytes, %zu bytes expected; missing skills stay empty",
                             data.size(), kSkillCount * kSkillRecordSize);
    // A short file fills only the whole records it contains; the rest keep the blank state set
    // above.
    for (size_t i = 0; i < n && i < size_t(kSkillCount); ++i)
        ReadSkillRecord(&data[i * kSkillRecordSize], partTables_->skills_[i]);
}

// An unknown number gives a shared blank record, reset on each miss, so callers can use the
// reference without a null test.
const SkillRecord& DocumentTables::findSkill(int number) const
{
    for (const SkillRecord& s : skills_)
        if (s.number == number)
            return s;
    skillStandBy_ = SkillRecord();
    return skillStandBy_;
}

namespace {
// Threshold n is 1500 times n squared: level 3 needs 13500.
constexpr int kSoldierThresholds[10] = {0, 1500, 6000, 13500, 24000, 37500, 54000, 73500, 96000, 121500};
// Counts the thresholds reached from index 1 on, so 6000 gives 2 and anything below 1500 gives 0.
int SoldierLevel(uint32_t x)
{
    int n = 0;
    for (int i = 1; i <= 9; ++i)
        n += uint32_t(kSoldierThresholds[i]) <= x;
    return n;
}
} // namespace

void KVORDocument::loadCharacters()
{
    for (CharacterRecord& c : partTables_->characterTemplates_)
        c = CharacterRecord();
    std::vector<uint8_t> data;
    if (loadBinary("/Chara/CHARA.DAT", data)) {
        if (data.size() % kCharaFileRecordSize)
            core_->problems_.add(
                "CHARA.DAT: %zu bytes is not a whole number of %zu-byte records; the tail is ignored",
                data.size(), kCharaFileRecordSize);
        size_t n = data.size() / kCharaFileRecordSize;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = &data[i * kCharaFileRecordSize];
            // The number in the record picks the slot, not its place in the file, so a repeated
            // number replaces the earlier character.
            int number = LoadU16(p);
            if (number >= kCharacterCapacity) {
                core_->problems_.add("CHARA.DAT: character number %d outside 0-799; skipped", number);
                continue;
            }
            CharacterRecord c;
            c.number = c.number2 = uint16_t(number);
            c.charaTableValue = p[2];
            // The 64-byte name field need not end in a zero. The string built from its fixed
            // length adds one, so the copy can't run into the next field.
            CopySjisTruncated(c.name.data(), c.name.size(),
                              std::string(reinterpret_cast<const char*>(p + 3), 64).c_str());
            int16_t a = LoadLE<int16_t>(p + 67), g = LoadLE<int16_t>(p + 69), s = LoadLE<int16_t>(p + 71);
            // The tests run in order and a later one overrides an earlier one: if all three values
            // are positive, the mask ends as 48. With none positive it stays 255.
            c.layerMask = 255;
            if (a > 0)
                c.layerMask = 3;
            if (g > 0)
                c.layerMask = 12;
            if (s > 0)
                c.layerMask = 48;
            // Layers 1 and 2 share the first value, layer 3 takes the second, and layers 4 and 5
            // share the third. The loop starts at 1 and leaves entry 0 as it was.
            const int16_t layer[6] = {0, a, a, g, s, s};
            for (int l = 1; l < 6; ++l)
                c.layerValueA[l] = c.layerValueB[l] = layer[l];
            for (int k = 0; k < 11; ++k)
                c.skillEntry[k] = int8_t(p[73 + k]);
            c.specialNumber = LoadU16(p + 84);
            c.requiredStage = LoadU16(p + 86);
            c.charaTableCode = p[88];
            c.hiringCost = LoadU16(p + 89);
            c.protectedFlag = 255;
            partTables_->characterTemplates_[number] = c;
        }
    }
    // Soldiers are read after the characters and go to slots from 500 on, so a soldier replaces a
    // character of the same number.
    std::vector<uint8_t> soldiers;
    if (loadBinary("/CHARA/SOLDIER.DAT", soldiers)) {
        if (soldiers.size() < kSoldierCount * kSoldierFileRecordSize)
            core_->problems_.add("SOLDIER.DAT: %zu bytes, %zu expected; missing soldiers stay empty",
                                 soldiers.size(), kSoldierCount * kSoldierFileRecordSize);
        size_t n = soldiers.size() / kSoldierFileRecordSize;
        for (size_t i = 0; i < n && i < size_t(kSoldierCount); ++i) {
            const uint8_t* p = &soldiers[i * kSoldierFileRecordSize];
            CharacterRecord c;
            c.number = uint16_t(500 + i);
            c.soldierTableValue = p[1];
            c.layerMask = p[2];
            uint32_t exp = 0;
            // The last of the six levels that isn't negative decides the experience: -1, 2, -1, 3,
            // -1, -1 gives 13500, the threshold of level 3.
            for (int k = 0; k < 6; ++k) {
                int8_t lv = int8_t(p[3 + k]);
                if (lv >= 0)
                    exp = lv <= 9 ? uint32_t(kSoldierThresholds[lv]) : 0; // no threshold past level 9
            }
            c.experience = exp;
            c.specialFlag = p[9];
            std::strcpy(c.name.data(), kSoldierName);
            std::strcpy(c.secondName.data(), kSoldierName);
            c.unitTypeRestriction = 12;
            c.skillEntry[0] = 6;
            // SoldierLevel turns the threshold back into its level, so 13500 gives level 3 and a
            // stored value of 18.
            c.sixfoldLevel = uint8_t(6 * SoldierLevel(exp));
            c.charaTableCode = 99;
            partTables_->characterTemplates_[500 + i] = c;
        }
    }
}

void DocumentTables::setCharacterTemplate(int n, const CharacterRecord& r)
{
    if (n >= 0 && n < kCharacterCapacity)
        characterTemplates_[n] = r;
}

void KVORDocument::loadOfficers()
{
    for (OfficerRecord& o : partTables_->officers_)
        o = OfficerRecord();
    std::vector<uint8_t> data;
    if (!loadBinary("/CHARA/officer.dat", data))
        return;
    size_t n = data.size() / kOfficerRecordSize;
    if (n > size_t(kOfficerCapacity)) {
        core_->problems_.add("officer.dat: %zu records, only %d kept", n, kOfficerCapacity);
        n = kOfficerCapacity;
    }
    for (size_t i = 0; i < n; ++i)
        std::memcpy(partTables_->officers_[i].bytes.data(), &data[i * kOfficerRecordSize],
                    kOfficerRecordSize);
}

// The list ends at the first record whose byte 2 is zero. Officers stored after such a gap are not
// counted, so the table must be kept without gaps.
int DocumentTables::getOfficerCount() const
{
    int n = 0;
    while (n < kOfficerCapacity && officers_[n].bytes[2] != 0)
        ++n;
    return n;
}

void DocumentTables::setOfficer(int n, const OfficerRecord& r)
{
    if (n >= 0 && n < kOfficerCapacity)
        officers_[n] = r;
}

namespace {
// Copies whole records only, ignoring a partial one at the end, and returns how many were kept.
// The vector must already hold capacity entries, as the assign calls in the callers ensure,
// because the records are copied into place.
template <class R>
int CopyRecords(const std::vector<uint8_t>& data, size_t size, int capacity, std::vector<R>& out,
                const char* file, LoadProblems& problems)
{
    size_t n = data.size() / size;
    if (n > size_t(capacity)) {
        problems.add("%s: %zu records, only %d kept", file, n, capacity);
        n = capacity;
    }
    for (size_t i = 0; i < n; ++i)
        std::memcpy(out[i].bytes.data(), &data[i * size], size);
    return int(n);
}
} // namespace

void KVORDocument::loadScenarioInfo()
{
    partTables_->scenarioInfo_.assign(kScenarioInfoCapacity, ScenarioInfoRecord());
    partTables_->scenarioInfoCount_ = 0;
    std::vector<uint8_t> data;
    if (loadBinary("/DATA/INTER/SINARIO_INFO.DAT", data))
        partTables_->scenarioInfoCount_ =
            CopyRecords(data, kScenarioInfoSize, kScenarioInfoCapacity, partTables_->scenarioInfo_,
                        "SINARIO_INFO.DAT", core_->problems_);
}

void KVORDocument::loadTrainingInfo()
{
    partTables_->trainingInfo_.assign(kScenarioInfoCapacity, TrainingInfoRecord());
    partTables_->trainingInfoCount_ = 0;
    std::vector<uint8_t> data;
    if (loadBinary("/DATA/INTER/TRAINING_INFO.DAT", data))
        partTables_->trainingInfoCount_ =
            CopyRecords(data, kTrainingInfoSize, kScenarioInfoCapacity, partTables_->trainingInfo_,
                        "TRAINING_INFO.DAT", core_->problems_);
}

void KVORDocument::loadInvestTable()
{
    // Blanked before the read, so that a missing file or a short one leaves no factors from an
    // earlier load.
    for (InvestRecord& r : partTables_->invest_)
        r = InvestRecord();
    std::vector<uint8_t> data;
    if (!loadBinary("/DATA/INTER/INVEST.DAT", data))
        return;
    size_t n = data.size() / kInvestRecordSize;
    if (n > size_t(kInvestRows))
        n = kInvestRows; // a tenth row and beyond are not used
    for (size_t i = 0; i < n; ++i)
        std::memcpy(partTables_->invest_[i].bytes.data(), &data[i * kInvestRecordSize], kInvestRecordSize);
}

bool KVORDocument::loadSystemMessages()
{
    // The system texts belong to the text-data manager, which keeps its own
    // copy; the document only reads the file and passes it on through the
    // manager's sink (system/media_links.h). Start-up goes
    // on without them: the screens fall back to their layout strings.
    ov::system::SystemTextSink takeTexts = ov::system::GetSystemTextSink();
    if (!takeTexts) {
        // A tool without screens has no text-data manager and shows no system
        // texts: nothing is missing.
        OV_LOG_DEBUG("model", "system messages not loaded: no text-data manager");
        return false;
    }
    std::vector<uint8_t> data;
    // Uses LoadDataFile directly instead of loadBinary, so a missing file is logged but not listed
    // in missing_.
    if (!LoadDataFile("/MES/SYS.DAT", data)) {
        OV_LOG_ERROR("model", "system messages missing: /MES/SYS.DAT (data root %s)",
                     GetModelDataRoot().c_str());
        return false;
    }
    return takeTexts(data.data(), data.size(), "MES/SYS.DAT");
}

// Options 63-71 read rows 0-8 of the investment table: option 65 at level 4 takes row 2, byte 97.
// Options 52-62 ask the optionFactor service and count as 1.0 if none is installed. Any other
// option gives 0.
float KVORDocument::getInvestFactor(int n) const
{
    int level = turn().getRuleOptionRaw(n);
    if (n >= 63 && n <= 71)
        return partTables_->invest_[n - 63].Factor(level > 9 ? 9 : level);
    if (n >= 52 && n <= 62)
        return core_->services_.optionFactor ? core_->services_.optionFactor(level, n) : 1.0f;
    return 0.0f;
}

} // namespace ov::model
