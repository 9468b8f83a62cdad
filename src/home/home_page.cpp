/*
 * Runs the laboratory's catalogue page and supplies the helpers for layouts, rows and sliding
 * names. Opening the page gathers the known weapons and hands them to the catalogue; Update then
 * steps the catalogue until it finishes and gives the main menu back. The catalogue object
 * outlives an opening and is reused by the next. The lookup helpers answer null for anything
 * missing, so callers have one case to test.
 */
#include "home/home_page.h"

#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_object.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/weapon_catalogue.h"
#include "model/document_tables.h"
#include "model/weapon_info.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "script/voice_play.h"

#include <cstdio>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace ov::home {

namespace {

// Text of the list rows is drawn at this size; a glyph advances by it.
constexpr float kRowTextSize = 24.0f;

} // namespace

GHomeLaboDatabase::GHomeLaboDatabase(GMainWinHome* home) : GHomeBase(home) {}

GHomeLaboDatabase::~GHomeLaboDatabase() = default;

void GHomeLaboDatabase::Prepare()
{
    if (!catalogue_)
        catalogue_ = std::make_unique<GDatabase>();
    catalogue_->LoadLayouts();
}

void GHomeLaboDatabase::Open()
{
    ++opens_;
    model::KVORDocument* doc = model::GetGameDocument();
    CatalogueList weapons;
    // Without a document the list stays empty, and the page ends on its first Update.
    if (doc)
        for (int n = 0; n < model::kWeaponIndexSize; ++n)
            if (doc->tables().isWeaponKnown(n))
                weapons.push_back(&doc->tables().getWeaponInfo(n));
    if (!catalogue_)
        catalogue_ = std::make_unique<GDatabase>();
    catalogue_->Prepare(0);
    catalogue_->SetWeaponList(weapons);
    catalogue_->Show();
    shown_ = !weapons.empty();
    active_ = true;
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_LABORATORY, 1).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_DATABASE");
        home_->HideInfoPanel();
    }
    if (doc)
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 13);
    finished_ = true;
}

void GHomeLaboDatabase::Update(uint32_t time)
{
    // Clearing the active mark at the end means the menu is restored once per opening, however
    // often Update is called afterwards.
    if (!active_)
        return;
    // A catalogue with nothing to list never opened: the menu comes back at once.
    if (shown_ && catalogue_ && !catalogue_->IsFinished()) {
        catalogue_->Update(int(time));
        return;
    }
    if (home_) {
        home_->RestoreMainMenu();
        home_->HideSubHeader();
    }
    finished_ = true;
    active_ = false;
}

void GHomeLaboDatabase::Close()
{
    // With the screen pointer dropped, later calls skip the header and menu work.
    home_ = nullptr;
    finished_ = true;
    active_ = false;
}

float MarqueeStep(int& counter, float width)
{
    // The test comes before use, so frame 300 is still shown and a full cycle takes 301 calls.
    if (counter > kMarqueeCycle)
        counter = 0;
    float shift = 0.0f;
    if (width > kMarqueeWidth && counter >= kMarqueeRest) {
        // The move is capped at 230 frames. A name 270 wide at counter 145 has moved 115 of them:
        // 300 x 115 / 230 = 150 pixels.
        const int moved = counter < kMarqueeMoveEnd ? counter - kMarqueeRest : kMarqueeMoveEnd - kMarqueeRest;
        shift = (width + 30.0f) * float(moved) / float(kMarqueeMoveEnd - kMarqueeRest);
    }
    // The counter advances for names that fit as well.
    ++counter;
    return shift;
}

float RowTextWidth(const char* sjisText)
{
    return MeasureTaggedTextWidth(sjisText ? sjisText : "", 1, kRowTextSize);
}

void OpenPageLayout(UIPlayer* layout)
{
    if (!layout)
        return;
    SetLayoutAsleep(layout, false);
    layout->SetAnimState(0);
}

bool ClosePageLayout(UIPlayer* layout)
{
    if (!layout)
        return false;
    // Input is blocked before the animation starts, so a layout on its way out takes no further
    // presses.
    layout->SetInputBlocked(true);
    layout->SetAnimState(4, true);
    return true;
}

UIBaseObject* FindPageObject(UIPlayer* layout, const char* name)
{
    if (!layout)
        return nullptr;
    UIBaseObject* o = layout->FindObject(CalcNameHash(name));
    // A failed search may yield the shared null object instead of a null pointer; both become null
    // here.
    return o && o != GetNullUIObject() ? o : nullptr;
}

UIListObject* PageList(UIPlayer* layout)
{
    // The cast also answers null when the object at index 0 is not a UIListObject.
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(0)) : nullptr;
}

std::string StageFlagName(const char* kind, int stage)
{
    char name[40];
    // Stage 5 with kind "clear" gives "m005_clear_flag", the form the cleared-stage count reads.
    std::snprintf(name, sizeof name, "m%03d_%s_flag", stage, kind);
    return name;
}

UIBaseObject* FindRowObject(UIBaseObject* row, const char* name)
{
    if (!row)
        return nullptr;
    // The search starts at the row, not the layout, so it finds this row's own object where other
    // rows use the same name.
    UIBaseObject* o = row->FindById(CalcNameHash(name), true);
    return o && o != GetNullUIObject() ? o : nullptr;
}

} // namespace ov::home
