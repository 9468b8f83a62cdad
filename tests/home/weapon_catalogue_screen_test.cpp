// The weapon catalogue on its demo layouts (no drawing): unseen weapons in
// the list, the detail and its pages, the filter window applied only through
// the footer, the list's cancel and the description window with its model.
#include "home/home_page.h"
#include "home/weapon_catalogue.h"

#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace {

using namespace ov::home;
using ov::model::KVORDocument;

UIListObject* MainList(GDatabase& db)
{
    return dynamic_cast<UIListObject*>(db.Layout(CATALOGUE_MAIN)->GetListObject(0));
}

std::string RowName(GDatabase& db, int row)
{
    UIBaseObject* o = FindRowObject(MainList(db)->GetRowCell(row), "KYO_DB_NAME_TXT");
    return o ? o->GetText() : "<none>";
}

std::string Text(GDatabase& db, int layout, const char* name)
{
    UIBaseObject* o = FindPageObject(db.Layout(layout), name);
    return o ? o->GetText() : "<none>";
}

// A pad record with the keys both newly triggered and held, as on the first frame of a press. It
// is passed straight to the Handle functions; the layout events read pad 0 instead, which
// PressOnPad sets.
PadRecord Pad(uint32_t triggered)
{
    PadRecord p{};
    p.triggered = p.held = triggered;
    return p;
}

// The demo weapons 3854 (seen), 3877 (seen, no description) and 3801 (not seen).
class CatalogueScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PrepareDemoScreen(); }
    void SetUp() override
    {
        doc_ = ov::model::test::DemoDocument();
        // Only these two are marked, so 3801 stays unseen. The index entry is passed less one, the
        // form markWeaponSeen is given throughout these tests.
        for (int n : {3854, 3877})
            doc_->corps().markWeaponSeen(doc_->tables().getWeaponIndexEntry(n) - 1, false);
        db_ = std::make_unique<GDatabase>(doc_.get());
        db_->Prepare(0);
        // These checks are fatal because the helpers use the layouts without testing for null.
        // After a fatal failure in SetUp, GoogleTest skips the test body but still runs TearDown.
        ASSERT_NE(db_->Layout(CATALOGUE_MAIN), nullptr);
        ASSERT_NE(db_->Layout(CATALOGUE_FILTER), nullptr);
        ASSERT_NE(db_->Layout(CATALOGUE_DESCRIPTION), nullptr);
        // The order fixes the rows the tests use: row 0 is 3854, row 1 is 3877 and row 2 is 3801.
        // The pointers refer to records in the document's tables, so the document has to outlive
        // the catalogue.
        db_->SetWeaponList({&doc_->tables().getWeaponInfo(3854), &doc_->tables().getWeaponInfo(3877),
                            &doc_->tables().getWeaponInfo(3801)});
        db_->Show();
    }
    void TearDown() override
    {
        // The catalogue goes first because it was built on a raw pointer to the document. Pad 0 is
        // global state, so it is cleared as well; a key left by PressOnPad would otherwise reach
        // the next test.
        db_.reset();
        *p_pad_get_state(0) = PadRecord{};
    }
    void Cursor(int row)
    {
        // Moving the list's cursor is followed by ShowList, so that the selection and the detail
        // panel are up to date before a test reads them.
        MainList(*db_)->SetCursor(0, 0, 0, row, true);
        db_->ShowList();
    }
    // Pad 0 as the layout's key event reads it.
    static void PressOnPad(uint32_t bits) { p_pad_get_state(0)->triggered = bits; }

    std::unique_ptr<KVORDocument> doc_;
    std::unique_ptr<GDatabase> db_;
};

TEST_F(CatalogueScreen, UnseenWeaponsShowTheUnseenTextAndNoDetail)
{
    // The expected text comes from the text table by its key, so the test does not depend on the
    // wording.
    const std::string unseen = GetTextDataMgr()->GetText(0xC3A1B8C3u);
    EXPECT_EQ(RowName(*db_, 0), doc_->tables().getWeaponInfo(3854).name);
    EXPECT_EQ(RowName(*db_, 2), unseen);
    EXPECT_TRUE(db_->DetailAvailable());
    EXPECT_EQ(Text(*db_, CATALOGUE_MAIN, "KYO_DB_WEAPON_NAME"), doc_->tables().getWeaponInfo(3854).name);

    Cursor(2);
    // Fatal, since the checks that follow only mean something with the unseen weapon selected.
    ASSERT_EQ(db_->Selected()->number, 3801);
    EXPECT_FALSE(db_->DetailAvailable());
    EXPECT_FALSE(FindPageObject(db_->Layout(CATALOGUE_MAIN), "KYO_DB_WEAPON_NAME")->IsVisible());
    EXPECT_FALSE(FindPageObject(db_->Layout(CATALOGUE_MAIN), "KYO_DB_PAGE_0")->IsVisible());
    // Neither the pages nor the description window answer.
    db_->HandleMainInput(Pad(kCatalogueRight));
    EXPECT_EQ(db_->Page(), 0);
    db_->HandleMainInput(Pad(kCatalogueCycle));
    EXPECT_FALSE(db_->DescriptionOpen());
    EXPECT_FALSE(db_->HasPreview());
}

TEST_F(CatalogueScreen, PagesStepBothWaysAndShowTheirGroups)
{
    // There are three pages, 0 to 2, so left from page 0 wraps to 2 and right from there returns
    // to 0.
    db_->HandleMainInput(Pad(kCatalogueLeft));
    EXPECT_EQ(db_->Page(), 2);
    EXPECT_TRUE(FindPageObject(db_->Layout(CATALOGUE_MAIN), "KYO_DB_PAGE_2")->IsVisible());
    EXPECT_FALSE(FindPageObject(db_->Layout(CATALOGUE_MAIN), "KYO_DB_PAGE_0")->IsVisible());
    db_->HandleMainInput(Pad(kCatalogueRight));
    EXPECT_EQ(db_->Page(), 0);
    // Page 1 holds the sea (terrains 6 and 7), which the tank cannot enter: "-".
    db_->HandleMainInput(Pad(kCatalogueRight));
    ASSERT_EQ(db_->Page(), 1);
    EXPECT_EQ(Text(*db_, CATALOGUE_MAIN, "KYO_DB_LAND_COST_06"), "-");
    EXPECT_EQ(Text(*db_, CATALOGUE_MAIN, "KYO_DB_LAND_COST_07"), "-");
    // The contrast with terrain 0 shows that the dash belongs to terrains the tank cannot enter
    // and is not simply the content of every cell.
    EXPECT_NE(Text(*db_, CATALOGUE_MAIN, "KYO_DB_LAND_COST_00"), "-");
    db_->HandleMainInput(Pad(kCatalogueLeft));
    EXPECT_TRUE(FindPageObject(db_->Layout(CATALOGUE_MAIN), "KYO_DB_PAGE_0")->IsVisible());
}

// The armament rows' attack value is the armament's own (its byte after the
// attacks by layer), the dash for missiles and values below 1.
TEST_F(CatalogueScreen, TheArmamentRowsShowEachArmamentsAttackValueOrTheDash)
{
    const std::string dash = GetTextDataMgr()->GetText(0x8908FCACu);
    int numbers = 0;
    // Row 2 is left out: 3801 is unseen and has no detail, so there would be no armament rows to
    // read.
    for (int row : {0, 1}) {
        Cursor(row);
        const ov::model::WeaponInfo_t& w = *db_->Selected();
        // An armament number below 1 ends the weapon's slots; later ones are not looked at.
        for (int slot = 0; slot < ov::model::kWeaponSlots && w.slots[slot].armsNumber >= 1; ++slot) {
            const ov::model::ArmamentRecord* a = doc_->tables().getArmament(w.slots[slot].armsNumber);
            ASSERT_NE(a, nullptr);
            UIBaseObject* line = FindPageObject(db_->Layout(CATALOGUE_MAIN), ("KYO_DB_ARM_" + std::to_string(slot)).c_str());
            UIBaseObject* values = line ? FindRowObject(line, "KYO_DB_ARM_VALUES") : nullptr;
            ASSERT_NE(values, nullptr) << w.number << " slot " << slot;
            // Values: reach, slot count, attack, armsValue2, the 0x80 text, the attack value, the price.
            std::vector<std::string> cells;
            std::string text = values->GetText(), cell;
            // Splits the text at double spaces. In "12  7" the match at index 2 stores "12", then
            // the extra step and the loop's own step move on to index 4, past both spaces. The
            // loop runs up to the text's size inclusive so that the last cell is stored too.
            for (size_t at = 0; at <= text.size(); ++at) {
                if (at == text.size() || text.compare(at, 2, "  ") == 0) {
                    cells.push_back(cell);
                    cell.clear();
                    ++at;
                } else {
                    cell += text[at];
                }
            }
            ASSERT_EQ(cells.size(), 7u) << text;
            // An attack value of 0 gives the dash for every kind, while kinds 2 and 3 give it
            // whatever their value is.
            const bool dashed = a->kind == 2 || a->kind == 3 || a->armsValue3 < 1;
            EXPECT_EQ(cells[5], dashed ? dash : std::to_string(a->armsValue3)) << w.number << " slot " << slot;
            numbers += dashed ? 0 : 1;
        }
    }
    // Without this the test would pass even if every cell showed the dash.
    EXPECT_GT(numbers, 0) << "the demo weapons have armaments with an attack value";
}

// Each armament set has a cell per value: fuel, movement, byte 8 and the
// ammunition cost (price per round times the set's rounds, up to the first
// empty slot); a set the weapon cannot use shows the dash in all four.
TEST_F(CatalogueScreen, TheArmamentSetsShowTheirFourValuesInTheirOwnCells)
{
    const std::string dash = GetTextDataMgr()->GetText(0x8908FCACu);
    ASSERT_EQ(db_->Selected()->number, 3854);
    const ov::model::WeaponInfo_t& w = *db_->Selected();
    auto cell = [&](int set, const char* name) {
        UIBaseObject* row = FindPageObject(db_->Layout(CATALOGUE_MAIN), ("KYO_DB_SET_" + std::to_string(set)).c_str());
        UIBaseObject* o = row ? FindRowObject(row, name) : nullptr;
        return std::string(o && o->GetText() ? o->GetText() : "<none>");
    };
    int usable = 0, unusable = 0;
    for (int s = 0; s < ov::model::kArmamentSets; ++s) {
        std::vector<std::string> shown;
        for (const char* name : {"KYO_DB_SET_FUEL", "KYO_DB_SET_MOVE", "KYO_DB_SET_VALUE", "KYO_DB_SET_COST"})
            shown.push_back(cell(s, name));
        if (!w.HasLoadoutSet(s)) {
            EXPECT_EQ(shown, std::vector<std::string>(4, dash)) << "set " << s;
            ++unusable;
            continue;
        }
        long long cost = 0;
        // Each armament's price is multiplied by the rounds this set carries in the same slot,
        // then summed. Prices 5 and 20 with 10 and 2 rounds give 50 + 40 = 90. The cast comes
        // before the multiplication so that the product is formed in the wider type.
        for (int j = 0; j < ov::model::kWeaponSlots && w.slots[j].armsNumber >= 1; ++j)
            cost += (long long)doc_->tables().getArmament(w.slots[j].armsNumber)->armsValue5 * w.sets[s].ammo[j];
        EXPECT_EQ(shown, (std::vector<std::string>{std::to_string(w.sets[s].fuel), std::to_string(w.sets[s].moveRange),
                                                   std::to_string(w.sets[s].setValue), std::to_string(cost)}))
            << "set " << s;
        ++usable;
    }
    // Both counts must be above zero, or one of the two branches was never tested.
    EXPECT_GT(usable, 0);
    EXPECT_GT(unusable, 0) << "the demo tank leaves a set unused";
}

TEST_F(CatalogueScreen, FiltersApplyOnlyThroughTheFootersAccept)
{
    db_->HandleMainInput(Pad(kCatalogueFilterKey));
    ASSERT_FALSE(db_->Layout(CATALOGUE_FILTER)->IsPaused());
    EXPECT_TRUE(db_->Layout(CATALOGUE_MAIN)->IsPaused());
    // The footer changes menu with the window: 1 while the filter is open, 0 for the main list
    // again once it closes. The footer callbacks below carry the same 1 as their first argument.
    EXPECT_EQ(db_->Footer()->GetCurrentMenu(), 1);
    EXPECT_EQ(Text(*db_, CATALOGUE_FILTER, "ICN_KEY_GOBACK_TXT"), "");
    // Height row: ground.
    dynamic_cast<UIListObject*>(db_->Layout(CATALOGUE_FILTER)->GetListObject(0))->SetCursor(0, 0, 0, 1, true);
    // All three listed weapons are on height 3, and stepping skips values that leave none. The
    // three presses therefore go from 0 to 3, back to 0 and to 3 again.
    db_->HandleFilterInput(Pad(kCatalogueRight));
    db_->HandleFilterInput(Pad(kCatalogueRight));
    db_->HandleFilterInput(Pad(kCatalogueRight));
    ASSERT_EQ(db_->Edited().value[FILTER_HEIGHT], 3);
    UIBaseObject* label = FindRowObject(
        dynamic_cast<UIListObject*>(db_->Layout(CATALOGUE_FILTER)->GetListObject(0))->GetRowCell(1), "KYO_DBF_ITEM_TXT");
    EXPECT_STREQ(label->GetText(), TextForKeyName("ID_DB_FILTER_HEIGHT_03"));

    // The decide key is taken out of the layout's key event.
    PressOnPad(kCatalogueDecide);
    // This event takes its keys from pad 0, not from an argument, which is why the key was put
    // there first. The edited height is 3 by now, yet nothing may be applied yet.
    db_->OnFilterLayoutEvent(UI_EVENT_INPUT);
    EXPECT_TRUE(db_->Applied().AllZero());
    EXPECT_EQ(p_pad_get_state(0)->triggered & kCatalogueDecide, 0u);
    // The footer's accept applies it.
    db_->OnFooterCallback(1, 1, FOOTER_LIST_CHOSEN, 1, 0);
    EXPECT_EQ(db_->Applied().value[FILTER_HEIGHT], 3);
    // All three weapons are on the ground, so the applied height keeps the full list.
    EXPECT_EQ(db_->Display().size(), 3u);
    EXPECT_FALSE(db_->Layout(CATALOGUE_MAIN)->IsPaused());
    EXPECT_EQ(db_->Footer()->GetCurrentMenu(), 0);

    // Cancel after a change keeps the applied filter.
    db_->OpenFilter();
    // The press moves the edited height from 3 on to 0, so the edited and applied filters differ
    // when the cancel arrives.
    db_->HandleFilterInput(Pad(kCatalogueRight));
    db_->OnFooterCallback(1, 2, FOOTER_LIST_CHOSEN, 2, 0);
    EXPECT_EQ(db_->Applied().value[FILTER_HEIGHT], 3);
}

TEST_F(CatalogueScreen, AWeaponWithoutARecordOpensAnEmptyWindowWithItsModelAndClosesCleanly)
{
    Cursor(1);
    ASSERT_EQ(db_->Selected()->number, 3877);
    const std::string none = GetTextDataMgr()->GetText(0x8908FCACu);
    // Opening and closing is repeated so that anything left over from one round, such as a preview
    // or a paused layout, shows up in a later one.
    for (int round = 0; round < 20; ++round) {
        db_->HandleMainInput(Pad(kCatalogueCycle));
        ASSERT_TRUE(db_->DescriptionOpen()) << round;
        EXPECT_TRUE(db_->HasPreview());
        EXPECT_TRUE(db_->Layout(CATALOGUE_MAIN)->IsPaused());
        // The name stays empty without a record, but an empty short text is shown as the dash.
        EXPECT_EQ(Text(*db_, CATALOGUE_DESCRIPTION, "SLG_INF_WEP_NAME"), "");
        EXPECT_EQ(Text(*db_, CATALOGUE_DESCRIPTION, "SLG_INF_WEP_SHORT_0"), none);
        EXPECT_TRUE(db_->DescriptionLines().empty());
        // The list's cancel while the window is open only clears the filters.
        db_->Edited().value = {1, 0, 0, 0};
        db_->OnListEvent(UI_LIST_EVENT_CANCEL);
        EXPECT_TRUE(db_->Edited().AllZero());
        // Animation state 4 is the one the main layout enters when the list's cancel does close
        // the catalogue, as the last test here checks.
        EXPECT_NE(db_->Layout(CATALOGUE_MAIN)->GetAnimState(), 4);
        PressOnPad(kCatalogueCancel);
        // The cancel key reaches the description window through pad 0. Closing has to drop the
        // preview and let the main list run again, or the next round could not open the window.
        db_->OnDescriptionEvent(UI_EVENT_INPUT);
        EXPECT_FALSE(db_->HasPreview());
        EXPECT_FALSE(db_->Layout(CATALOGUE_MAIN)->IsPaused());
    }
    // 3854 has its record: its texts and lines.
    Cursor(0);
    db_->HandleMainInput(Pad(kCatalogueCycle));
    EXPECT_EQ(Text(*db_, CATALOGUE_DESCRIPTION, "SLG_INF_WEP_SHORT_1"), db_->Description().shortTexts[1]);
    EXPECT_GE(db_->DescriptionLines().size(), 2u);
    // Close is called with the description window still open, so it has to release the preview
    // itself.
    db_->Close();
    EXPECT_FALSE(db_->HasPreview());
    EXPECT_TRUE(db_->IsFinished());
}

TEST_F(CatalogueScreen, TheListsCancelClosesTheCatalogueAndClearsBothFilters)
{
    db_->Edited().value = {0, 3, 0, 0};
    ASSERT_TRUE(db_->ApplyEditedFilter());
    int closed = 0;
    // A lambda without captures converts to a plain function pointer; the counter travels through
    // the void pointer argument.
    db_->SetCloseCallback([](void* n) { ++*static_cast<int*>(n); }, &closed);
    db_->OnListEvent(UI_LIST_EVENT_CANCEL);
    // Closing takes two steps. The cancel starts the layout's animation and clears the filters;
    // the catalogue is finished, and its callback called, once the layout reports that it has
    // closed.
    EXPECT_EQ(db_->Layout(CATALOGUE_MAIN)->GetAnimState(), 4);
    EXPECT_TRUE(db_->Applied().AllZero());
    db_->OnMainLayoutEvent(UI_EVENT_CLOSED);
    EXPECT_TRUE(db_->IsFinished());
    EXPECT_EQ(closed, 1);
}

} // namespace
