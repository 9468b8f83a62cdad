/*
 * Moves state between the game document, the shared campaign progress and the system data record,
 * and manages the lifetime of the document they all work on. Saving and loading mirror each other:
 * corps, facility levels, rule options, story flag and phase record go out and come back. The
 * record's state decides whether the current corps is tied to its numbered slot (state 0) or
 * carried separately. CreateGameSingletons() has to run first; without a document the functions
 * here that need one return early, with an empty value where they answer something.
 */
#include "app/document_link.h"

#include "app/app_log.h"
#include "app/campaign_join.h"
#include "app/invest_table.h"
#include "app/standin_main_window.h"
#include "app/system_data.h"
#include "engine/ui/text_table.h"
#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/facility_levels.h"
#include "model/game_document.h"
#include "rules/corps/corps_funds.h"

#include <algorithm>
#include <cstring>

using namespace ov::ui;

namespace ov::app {

using ov::model::GetGameDocument;
using ov::model::KVORDocument;
using ov::model::SetGameDocument;

void CreateGameSingletons()
{
    if (!GetTextDataMgr())
        CreateTextDataMgr(); // the document hands its system texts to it
    if (!GetGameDocument()) {
        auto* doc = new KVORDocument();
        // Registered before initialize() runs, so code reached from there can already find it
        // through GetGameDocument(). A failed load is only logged: the document stays registered
        // and setup continues.
        SetGameDocument(doc);
        if (!doc->initialize())
            AppLog("game document: its tables did not load completely");
        // The investments' levels (options 52-62) become factors through the
        // investment table.
        doc->services().optionFactor = [](int level, int option) { return GetInvestKindFactor(level, option); };
        doc->buildWeaponCatalog(0, true);
        doc->sortCatalogList(0, false);
        if (!GetAppMainWin())
            SetAppMainWin(new KVORMainWindow());
    }
}

void DeleteGameSingletons()
{
    if (KVORDocument* doc = GetGameDocument()) {
        // Unregistered before deletion, so a lookup made during destruction gets null and not a
        // half-destroyed object.
        SetGameDocument(nullptr);
        delete doc;
    }
    delete GetAppMainWin();
    SetAppMainWin(nullptr);
}

bool HasGameDocument()
{
    return GetGameDocument() != nullptr;
}

// --- The system data's view of the document

namespace {

constexpr int INVEST_LEVEL_MAX = 10;
// The save and load loops index the levels array with k below INVESTMENT_SETTINGS, so the two
// counts have to agree.
static_assert(INVESTMENT_SETTINGS == ov::model::kFacilityOptionCount, "one stored level per facility");

int RecordSlot(const SystemDataRecord& record)
{
    // The result can index the four slots directly: a stored -1 selects slot 0 and a stored 7
    // selects slot 3.
    return std::clamp(record.CorpsSlot(), 0, 3);
}

} // namespace

void StoreDocumentIntoSystemData(SystemDataRecord& record)
{
    KVORDocument* doc = GetGameDocument();
    if (!doc)
        return;
    const int s = RecordSlot(record);
    auto& progress = ov::model::GetCampaignProgress();
    // This has to stay ahead of the loop that writes the four slots, so that the corps stored in
    // slot s is part of what gets saved.
    if (record.GetState() == 0) {
        doc->corps().getCorpsInfo().StoreSlot(s);
        record.SetSideName(PRODUCT_TYPE_TEXT);
    }
    // Index -1 selects the record's separate current corps; 0 to 3 are the numbered slots.
    ov::model::WriteCorpsRecord(doc->corps().getCorpsInfo(), record.Corps(-1));
    for (int i = 0; i < 4; ++i)
        ov::model::WriteCorpsRecord(progress.slots[static_cast<size_t>(i)], record.Corps(i));
    const ov::model::FacilityLevels levels = ov::model::GetFacilityLevels(doc->turn());
    // Only slot s receives levels; those the record holds for the other slots are left alone.
    for (int k = 0; k < INVESTMENT_SETTINGS; ++k)
        record.SetInvestLevel(s, k, levels[static_cast<size_t>(k)]);
    std::memcpy(record.RuleOptions(), doc->turn().ruleOptions().data(), RULE_OPTION_BYTES);
    record.SetStoryGameFlag(doc->turn().isStory() ? 1 : 0);
    std::memcpy(record.PhaseRecordBytes(), doc->turn().phase().bytes.data(), PHASE_RECORD_BYTES);
    record.SetVersion();
}

void LoadDocumentFromSystemData(const SystemDataRecord& record)
{
    KVORDocument* doc = GetGameDocument();
    if (!doc)
        return;
    const int s = RecordSlot(record);
    auto& progress = ov::model::GetCampaignProgress();
    // The slots are filled first because LoadSlot() below takes the current corps from slot s when
    // the state is 0.
    for (int i = 0; i < 4; ++i)
        ov::model::ReadCorpsRecord(record.Corps(i), progress.slots[static_cast<size_t>(i)]);
    std::memcpy(doc->turn().ruleOptions().data(), record.RuleOptions(), RULE_OPTION_BYTES);
    ov::model::FacilityLevels levels{};
    // Clamping before the cast keeps the byte from wrapping: a stored 14 becomes 10 and a stored
    // -1 becomes 0.
    for (int k = 0; k < INVESTMENT_SETTINGS; ++k)
        levels[static_cast<size_t>(k)] = static_cast<uint8_t>(std::clamp(record.InvestLevel(s, k), 0, INVEST_LEVEL_MAX));
    // Set after the rule options are copied in, so that copy cannot replace the levels belonging
    // to slot s.
    ov::model::SetFacilityLevels(doc->turn(), levels);
    if (record.GetState() == 0) {
        doc->corps().getCorpsInfo().LoadSlot(*doc, s);
        doc->turn().setCampaign(false);
    } else {
        ov::model::ReadCorpsRecord(record.Corps(-1), doc->corps().getCorpsInfo());
        doc->turn().setCampaign(true);
    }
    doc->turn().setStory(record.StoryGameFlag() != 0);
    std::memcpy(doc->turn().phase().bytes.data(), record.PhaseRecordBytes(), PHASE_RECORD_BYTES);
    doc->corps().setCorpsSlot(s);
}

void DescribeDocument(const SystemDataRecord& record, SaveDescription& d)
{
    KVORDocument* doc = GetGameDocument();
    if (!doc)
        return;
    const int s = RecordSlot(record);
    // The counts come from the campaign slot, not from the document's current corps, so they show
    // the slot as it was last stored or loaded.
    const auto& corps = ov::model::GetCampaignProgress().slots[static_cast<size_t>(s)];
    for (int i = 0; i < 3; ++i) {
        // Entries 0, 1 and 2 hold unit classes 2, 3 and 4, and beside them the factors of the
        // first three facility options.
        d.classCounts[static_cast<size_t>(i)] = static_cast<uint16_t>(corps.CountUnitsByClass(*doc, i + 2));
        d.classFactors[static_cast<size_t>(i)] = static_cast<uint16_t>(doc->getInvestFactor(ov::model::kFirstFacilityOption + i));
    }
    d.characters = static_cast<uint16_t>(corps.CountCharacters());
    // With state 0 the remaining fields, funds included, keep what the caller put there.
    if (record.GetState() == 0)
        return;
    // A game in progress: where the battle stands, and the player's own side's funds.
    d.turnLimit = static_cast<uint16_t>(doc->map().mapHeader().GetTurnLimit());
    d.phaseValue = static_cast<uint16_t>(doc->turn().phase().GetPhase());
    uint16_t leading = 0;
    // Counting stops at the first side that fails the test: if sides 0, 1 and 3 pass but 2 does
    // not, the result is 2. The upper limit is 8.
    while (leading < 8 && doc->sides().getSide(leading).IsInPlayAndType1())
        ++leading;
    d.sideCount = leading;
    d.funds = doc->sides().getSide(0).funds;
}

namespace {

bool KeepsItsRuleOption(int n)
{
    constexpr int kept[] = {8, 16, 26, 48, 49, 51, 57};
    return std::find(std::begin(kept), std::end(kept), n) != std::end(kept);
}

} // namespace

void ApplyRuleClassOptions()
{
    KVORDocument* doc = GetGameDocument();
    if (!doc)
        return;
    ov::model::TurnState& turn = doc->turn();
    // The class is looked up once, before the loop, so overwriting options on the way cannot
    // change which class is being copied.
    const ov::model::RuleClassRecord& rules = doc->tables().getRuleClass(turn.getRuleClassNumber());
    for (int n = 0; n <= 61; ++n)
        if (!KeepsItsRuleOption(n))
            turn.setRuleOption(n, rules.option(n));
}

void ResetDocumentForNewGame()
{
    KVORDocument* doc = GetGameDocument();
    if (!doc)
        return;
    // The class options go in first because ResetInvestOptions() and ClearFacilityLevels() below
    // set their own values afterwards; in the other order the class could overwrite them.
    ApplyRuleClassOptions();
    doc->turn().setCampaign(false);
    auto& progress = ov::model::GetCampaignProgress();
    for (auto& slot : progress.slots)
        slot.Reset();
    // The corps empty, its characters taken again from the character table
    // (a cleared record would leave the campaign without anyone to hire).
    doc->resetCorpsCharacters();
    doc->corps().setCorpsSlot(0);
    ResetInvestOptions(doc->turn());
    ov::model::ClearFacilityLevels(*doc);
}

void SetDocumentStoryGame(bool on)
{
    if (KVORDocument* doc = GetGameDocument())
        doc->turn().setStory(on);
}

void SetDocumentCorpsName(const char* name)
{
    KVORDocument* doc = GetGameDocument();
    if (!doc)
        return;
    auto& block = doc->corps().getCorpsInfo().block8;
    // Clearing the whole block removes the tail of a longer old name, and copying at most size - 1
    // bytes keeps a final zero. The name must not be null.
    block.fill(0);
    std::memcpy(block.data(), name, std::min(std::strlen(name), block.size() - 1));
}

std::string DocumentCorpsName()
{
    KVORDocument* doc = GetGameDocument();
    if (!doc)
        return std::string();
    const auto& block = doc->corps().getCorpsInfo().block8;
    // The length search is bounded by the block, so a block without a zero byte still gives a
    // string of at most its own size.
    return std::string(reinterpret_cast<const char*>(block.data()),
                       strnlen(reinterpret_cast<const char*>(block.data()), block.size()));
}

int DocumentCorpsFunds()
{
    KVORDocument* doc = GetGameDocument();
    return doc ? doc->corps().getCorpsInfo().funds : 0;
}

void SetDocumentCorpsFunds(int funds)
{
    if (KVORDocument* doc = GetGameDocument())
        ov::rules::StoreCorpsFunds(doc->corps().getCorpsInfo(), funds);
}

void ApplyInvestmentsToDocument()
{
    if (KVORDocument* doc = GetGameDocument())
        ApplyInvestments(doc->turn());
}

bool RunDocumentCampaignJoinCheck(CampaignVariables& vars)
{
    KVORDocument* doc = GetGameDocument();
    int request = 0;
    // A missing variable or a value other than 1 ends here, before the broker table is loaded.
    if (!doc || !vars.Get("checkcharactor", &request) || request != 1)
        return false;
    return RunCampaignJoinCheck(vars, doc->tables(), LoadBrokerTable());
}

}  // namespace ov::app
