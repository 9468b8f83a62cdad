// GDatabase on screen: its three layouts (list and detail panel, filter
// window, description window), its footer and the turning model.
#include "home/weapon_catalogue.h"

#include "app/file_io.h"
#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/name_hash.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "home/armament_property_texts.h"
#include "home/home_figures.h"
#include "home/home_page.h"
#include "host/base/log.h"
#include "host/base/text_code.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/skilled_weapon.h"
#include "model/weapon_info.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "platform/draw/texture_front.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::home {

namespace {

// The three entries of kLayers and kFiles pair up and are indexed by the CatalogueLayout values,
// so a change in the order of one needs the same change in the other and in the enum.
constexpr int kLayers[3] = {8, 19, 19};
constexpr const char* kFiles[3] = {kCatalogueMainFile, kCatalogueFilterFile, kCatalogueDescriptionFile};
constexpr int kFooterLayoutId = 3;
constexpr int kNameScrollLayer = 13, kPreviewLayer = 16;
// The limit is compared with RowTextWidth in UpdateNameScroll: a name of exactly 288 stands still,
// a wider one scrolls.
constexpr float kNameScrollWidth = 288.0f;
constexpr uint32_t kTextUnseen = 0xC3A1B8C3u, kTextNone = kArmamentDashText;
constexpr const char* kRowName = "KYO_DB_NAME_TXT";
constexpr const char* kFilterItem = "KYO_DBF_ITEM_TXT";

// Gives an empty string instead of null when the text table or the entry is missing, so callers
// can pass the result straight to "%s", std::string or strncpy.
const char* TextById(uint32_t id)
{
    const TextDataMgr* texts = GetTextDataMgr();
    const char* t = texts ? texts->GetText(id) : nullptr;
    return t ? t : "";
}

std::string Number(int64_t n)
{
    return std::to_string(n);
}

// Loads the picture whose path is `format` filled with `n` and puts it on the object. When the
// object, the file or the replacement fails it returns false and the old picture stays.
bool SetPictureAt(UIBaseObject* o, const char* format, int n)
{
    if (!o)
        return false;
    char path[96];
    std::snprintf(path, sizeof path, format, n);
    CDrawSurface* texture = p_texture_load(path, 0, 1);
    if (!texture)
        return false;
    // Once ReplaceTexture accepts the texture it is no longer released here; only a refused one is
    // given back below, otherwise each refusal would leak a surface.
    if (o->ReplaceTexture(texture, true))
        return true;
    p_texture_release(texture, 0);
    return false;
}

void Visible(UIBaseObject* o, bool on)
{
    if (o)
        SetUITreeVisible(o, on, true);
}

// Null when there is no layout, when it has no list 0, or when that object is of another class, so
// each caller tests the result before use.
UIListObject* ListOf(UIPlayer* layout)
{
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(0)) : nullptr;
}

// These free functions carry layout, list, layer and footer callbacks back to the object. The data
// pointer is cast straight from void*, so the place that registers one must pass a GDatabase
// pointer.
void MainLayoutEvent(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GDatabase*>(data)->OnMainLayoutEvent(event);
}
void FilterLayoutEvent(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GDatabase*>(data)->OnFilterLayoutEvent(event);
}
void DescriptionEvent(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GDatabase*>(data)->OnDescriptionEvent(event);
}
void ListEvent(int event, int, int, void* data)
{
    static_cast<GDatabase*>(data)->OnListEvent(event);
}
void NameScrollLayer(void* data)
{
    static_cast<GDatabase*>(data)->UpdateNameScroll();
}
// The angle moves by 0.03 radians per call, so a full turn takes about 209 calls (6.283 / 0.03).
// The speed depends on how often the layer callback runs, not on elapsed time.
void PreviewLayer(void* data)
{
    static_cast<GDatabase*>(data)->DrawPreview(0.03f);
}
void CatalogueFooter(void* owner, int menu, int button, int action, int item, int extra)
{
    static_cast<GDatabase*>(owner)->OnFooterCallback(menu, button, action, item, extra);
}

// Builds one footer entry. The source holds its labels in UTF-8 while the footer text is CP932; a
// label that cannot be converted becomes empty and the button keeps its command number.
FooterEntry Entry(int button, const char* utf8Label)
{
    FooterEntry e;
    e.command = button;
    std::string sjis;
    if (!ov::Utf8ToCp932(utf8Label, sjis))
        sjis.clear();
    std::strncpy(e.text, sjis.c_str(), sizeof e.text - 1);
    return e;
}

} // namespace

GDatabase::GDatabase(const KVORDocument* doc) : doc_(doc ? doc : model::GetGameDocument())
{
    // The preview's model files are read from the battle content's root
    // through the game's file layer.
    CVFileMgr::GetInstance().SetRootPath("/ZEZOZOVEV/");
    InstallAFileIOHooks();
    // The owner number registered here must be the one passed to Init below, and `this` passed
    // there comes back to CatalogueFooter as `owner`.
    SetFooterOwnerCallback(FOOTER_OWNER_CATALOGUE, CatalogueFooter);
    footer_ = new CFooterUtil;
    const int ids[1] = {kFooterLayoutId};
    const int layers[2] = {19, 19};
    footer_->Init(1, ids, this, 2, FOOTER_OWNER_CATALOGUE, layers);
    // Menu 0 belongs to the list and menu 1 to the filter window. Show and CloseFilter select 0,
    // OpenFilter selects 1, and OnFooterCallback chooses the input handler by the same numbers.
    const FooterEntry main[3] = {Entry(3, "フィルター表示"), Entry(4, "モデル表示"), Entry(8, "武装・地形表示切替")};
    const FooterEntry filter[3] = {Entry(1, "了承"), Entry(2, "キャンセル"), Entry(4, "初期化")};
    footer_->SetMenuEntries(0, kFooterLayoutId, 3, main);
    footer_->SetMenuEntries(1, kFooterLayoutId, 3, filter);
}

GDatabase::~GDatabase()
{
    // Close goes first because it still uses the footer, and because it takes back the layer
    // callbacks that hold a pointer to this object.
    Close();
    delete footer_;
    footer_ = nullptr;
    host_ = nullptr;
    FreeStringList(&lines_);
}

std::vector<int> ShowPropertyIcons(UIPlayer* layout, const char* cellPattern, const KVORDocument& doc,
                                   const WeaponInfo_t& w)
{
    const std::vector<int> icons = ShownPropertyIcons(GDatabase::BuildPropertyFlags(doc, w));
    // All twelve places are visited, not only the used ones, so icons left from the previous
    // weapon disappear. With three icons, places 0-2 are shown with new pictures and 3-11 are
    // hidden.
    for (int i = 0; i < kPropertyIconsShown; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, cellPattern, i);
        UIBaseObject* icon = FindPageObject(layout, name);
        Visible(icon, i < int(icons.size()));
        if (i < int(icons.size()))
            SetPictureAt(icon, kPropertyIconPath, icons[size_t(i)]);
    }
    return icons;
}

UIBaseObject* GDatabase::Find(int layout, const char* name) const
{
    return FindPageObject(layouts_[size_t(layout)], name);
}

void GDatabase::SetTextOf(UIBaseObject* o, const char* text)
{
    if (o)
        o->SetText(text ? text : "");
}

void GDatabase::LoadLayouts()
{
    // The main layout alone decides whether loading is needed, so a second Prepare without a Close
    // between keeps the loaded layouts, their callbacks and the stored name position.
    if (layouts_[CATALOGUE_MAIN])
        return;
    for (int i = 0; i < 3; ++i)
        if (!layouts_[size_t(i)])
            layouts_[size_t(i)] = CreateLayoutOnLayer(kFiles[i], kLayers[i]);
    if (UIListObject* list = ListOf(layouts_[CATALOGUE_MAIN])) {
        for (int row = 0; row < list->GetRowCount(); ++row) {
            UIBaseObject* name = FindRowObject(list->GetRowCell(row), kRowName);
            if (!name)
                continue;
            // The name position of row 0 serves for every row: ShowList and UpdateNameScroll place
            // names at this base. It has to be read here, before any scrolling has moved the
            // object.
            if (row == 0) {
                nameBase_ = name->GetPos().x;
                nameBaseY_ = name->GetPos().y;
            }
            // The mask object, found by its name hash, is set on each row's name because
            // UpdateNameScroll moves long names sideways out of their place.
            name->SetMaskObject(true, CalcNameHash("SLG_INF_WL_MASK"));
        }
    }
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(kNameScrollLayer, NameScrollLayer, this);
}

void GDatabase::Prepare(int mode)
{
    mode_ = mode;
    // Loading comes first because the rest of the method finds objects in the layouts and hooks
    // callbacks onto them. Each later step tests its layout, so one that failed to load is passed
    // over.
    LoadLayouts();
    UIPlayer* main = layouts_[CATALOGUE_MAIN];
    if (mode == 1 && main) {
        main->SetOffset(0, -5);
        Visible(Find(CATALOGUE_MAIN, "KYOTEN_DATABASE_WIN_C4"), false);
    }
    if (UIPlayer* filter = layouts_[CATALOGUE_FILTER]) {
        if (UIListObject* list = ListOf(filter))
            list->SetPointerInput(1);
        filter->SetCallback(FilterLayoutEvent, this);
    }
    if (main) {
        if (UIListObject* list = ListOf(main)) {
            list->SetListEventFn(ListEvent, this);
            list->SetPointerInput(1);
        }
        main->SetCallback(MainLayoutEvent, this);
        if (UIBaseObject* price = Find(CATALOGUE_MAIN, "KYO_DB_PRICE"))
            price->SetAutoFormat(1);
    }
    if (UIPlayer* description = layouts_[CATALOGUE_DESCRIPTION])
        description->SetCallback(DescriptionEvent, this);
    for (const char* key : {"ICN_KEY_CHANGERE_TXT", "ICN_KEY_GOBACK_TXT", "ICN_KEY_LNITIAL_TXT",
                            "ICN_KEY_CONFCHANGE_TXT", "ICN_KEY_ITEMCHANGE_TXT"})
        SetTextOf(Find(CATALOGUE_FILTER, key), "");
    if (footer_) {
        // Menu 0 is selected before the footer is put away, so pausing and hiding act on the
        // list's menu. It stays hidden until Show selects it again.
        footer_->Select(0);
        PutFooterAway();
    }
    arrowDelay_ = 0;
    page_ = 0;
    finished_ = false;
    // Drops a model left from an earlier opening. This waits 100 ms, but only when there is a
    // model to drop.
    ReleasePreview();
    previewAngle_ = 0.0f;
}

void GDatabase::SetDrawLayer(int layer)
{
    // Layers 0-19 are accepted; other numbers leave the layout where it is. Only the main layout
    // moves, while the filter and description windows keep the layers they were loaded on.
    if (layer < 0 || layer > 19)
        return;
    if (UIPlayerMgr* mgr = GetUIPlayerMgr(); mgr && layouts_[CATALOGUE_MAIN])
        mgr->MoveToLayer(layouts_[CATALOGUE_MAIN], layer);
}

void GDatabase::Show()
{
    if (weapons_.empty())
        return;
    // The order matters: ApplyFilter fills the display list that ShowList reads, and ResetPage
    // returns to page 0 and redraws the detail before the layout opens. An applied filter that is
    // still set therefore holds for this opening too.
    BuildSortedLists();
    ApplyFilter();
    ShowList();
    ResetPage();
    OpenPageLayout(layouts_[CATALOGUE_MAIN]);
    if (footer_)
        footer_->Select(0); // shown, resumed and taking clicks
}

// Only starts the closing animation. The end of it arrives later as UI_EVENT_CLOSED in
// OnMainLayoutEvent, which sets finished_ and calls the close callback; the layouts stay loaded
// until Close.
void GDatabase::Hide()
{
    if (UIPlayer* main = layouts_[CATALOGUE_MAIN])
        main->SetAnimState(4, true);
    PutFooterAway();
}

void GDatabase::PutFooterAway()
{
    if (!footer_)
        return;
    footer_->PauseCurrent();
    footer_->DisableCurrentInput();
    // Hidden as well: its labels would stand over the host's own bar.
    for (int i = 0; i < footer_->GetLayoutCount(); ++i)
        if (UIPlayer* bar = footer_->GetLayout(i))
            bar->SetShown(false);
}

// Ends the catalogue at once, without the closing animation and without calling the close
// callback, which is merely forgotten. A host that waits for the callback must use Hide or the
// list's cancel instead.
void GDatabase::Close()
{
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    PutFooterAway();
    ReleasePreview();
    // Both layer callbacks carry `this`, so they must not outlive the object. LoadLayouts sets the
    // name one again, and the description window's opened event sets the preview one.
    if (UIPlayerMgr* mgr = GetUIPlayerMgr()) {
        mgr->SetLayerCallback(kPreviewLayer, nullptr, nullptr);
        mgr->SetLayerCallback(kNameScrollLayer, nullptr, nullptr);
    }
    finished_ = true;
    closeFn_ = nullptr;
    closeData_ = nullptr;
}

// Counts down the pause that OnFilterLayoutEvent sets after a click on a filter arrow: from 3, the
// third call makes clicks count again.
void GDatabase::Update(int)
{
    if (arrowDelay_ > 0)
        --arrowDelay_;
}

void GDatabase::OnFooterCallback(int menu, int button, int action, int value0, int value1)
{
    Log(LogLevel::Debug, "home", "callback footer command menu=%d ret=%d action=%d p0=%d p1=%d", menu, button,
        action, value0, value1);
    // The button becomes a pad record of its own that does not pass through the layout event
    // handlers. The decide bit they strip therefore survives here, which is how the accept button
    // reaches the decide branch of HandleFilterInput.
    const PadRecord* pad = FooterButtonToPadInput(button);
    if (menu == 0)
        HandleMainInput(*pad);
    else if (menu == 1)
        HandleFilterInput(*pad);
}

// Writes the four cells of one armament set in the order of kCells. A missing row or cell is
// passed over, since SetTextOf accepts null.
void GDatabase::ShowSetCells(int set, const std::array<std::string, 4>& values)
{
    static const char* const kCells[4] = {"KYO_DB_SET_FUEL", "KYO_DB_SET_MOVE", "KYO_DB_SET_VALUE",
                                          "KYO_DB_SET_COST"};
    UIBaseObject* row = Find(CATALOGUE_MAIN, ("KYO_DB_SET_" + std::to_string(set)).c_str());
    for (size_t i = 0; i < values.size(); ++i)
        SetTextOf(row ? FindRowObject(row, kCells[i]) : nullptr, values[i].c_str());
}

const WeaponInfo_t* GDatabase::Selected() const
{
    UIListObject* list = ListOf(layouts_[CATALOGUE_MAIN]);
    // The cursor counts visible rows, so the scroll position is added to get the list index:
    // scroll 10 and cursor 3 give entry 13. Without a list the index is 0, the first entry; an
    // index outside the display list, as with an empty one, gives null.
    const int at = list ? list->GetCursorRow() + list->GetScrollRow() : 0;
    return at >= 0 && at < int(display_.size()) ? display_[size_t(at)] : nullptr;
}

bool GDatabase::DescriptionOpen() const
{
    // The window counts as open while it is loaded and not paused; no separate flag is kept, so
    // pausing this layout for another purpose would make it count as closed.
    UIPlayer* d = layouts_[CATALOGUE_DESCRIPTION];
    return d && !d->IsPaused();
}

// Used while the description window is open; the footer stops with the list so its buttons cannot
// act on the list beneath. CloseDescription undoes it through ResumeMain.
void GDatabase::PauseMain()
{
    if (footer_) {
        footer_->PauseCurrent();
        footer_->DisableCurrentInput();
    }
    if (UIPlayer* main = layouts_[CATALOGUE_MAIN])
        main->Pause();
}

void GDatabase::ResumeMain()
{
    if (footer_) {
        footer_->ResumeCurrent();
        footer_->EnableCurrentInput();
    }
    if (UIPlayer* main = layouts_[CATALOGUE_MAIN])
        main->Resume();
}

void GDatabase::HandleMainInput(const PadRecord& pad)
{
    const uint32_t m = pad.triggered;
    // The filter key is tested before detailAvailable_, so the filter can be opened even when the
    // cursor stands on an unseen weapon. Page changes and the model need a seen one. At most one
    // action is taken per call.
    if (m & kCatalogueFilterKey) {
        OpenFilter();
        return;
    }
    if (!detailAvailable_)
        return;
    if (m & kCatalogueLeft) {
        p_se_play(se::SWITCH, 0);
        ChangePage(-1);
        ShowDetail();
    } else if (m & kCatalogueRight) {
        p_se_play(se::SWITCH, 0);
        ChangePage(+1);
        ShowDetail();
    } else if (m & kCatalogueCycle) {
        p_se_play(se::OPEN, 0);
        // The list is paused before the description opens. ShowDescription returns early without a
        // selected weapon, but detailAvailable_ is set only when there was one.
        PauseMain();
        ShowDescription();
    }
}

void GDatabase::OpenFilter()
{
    OpenPageLayout(layouts_[CATALOGUE_FILTER]);
    // Editing starts from the applied filter on each opening, so changes dropped by an earlier
    // cancel do not come back. The copy has to precede ShowFilterLabels, which reads edited_.
    edited_ = applied_;
    p_se_play(se::OPEN, 0);
    ShowFilterLabels();
    // PauseMain is not used here because it would stop the footer too; the footer has to go on
    // working with the filter window's own menu.
    if (UIPlayer* main = layouts_[CATALOGUE_MAIN])
        main->Pause();
    if (footer_)
        footer_->Select(1);
    if (host_)
        host_->PauseMainLayout();
}

// The counterpart of OpenFilter, run after both accept and cancel: list, footer menu and host
// window must all be given back, or the part left out would stay paused.
void GDatabase::CloseFilter()
{
    if (UIPlayer* main = layouts_[CATALOGUE_MAIN])
        main->Resume();
    if (footer_)
        footer_->Select(0);
    if (host_)
        host_->ResumeMainLayout();
}

void GDatabase::ShowFilterLabels()
{
    UIListObject* list = ListOf(layouts_[CATALOGUE_FILTER]);
    if (!list)
        return;
    // The loop stops at the smaller of the filter rows and the layout's rows. List row and filter
    // row share one number, so the cursor row can be passed straight to StepFilterValue.
    for (int row = 0; row < FILTER_ROWS && row < list->GetRowCount(); ++row)
        SetTextOf(FindRowObject(list->GetRowCell(row), kFilterItem),
                  TextForKeyName(FilterLabelKey(row, edited_.value[size_t(row)]).c_str()));
}

void GDatabase::HandleFilterInput(const PadRecord& pad)
{
    // `triggered` holds new presses and `repeat` held ones. Only stepping a value reads the
    // repeats, so a held key runs through values but cannot accept, cancel or reset again and
    // again.
    const uint32_t m = pad.triggered, r = pad.repeat;
    UIListObject* list = ListOf(layouts_[CATALOGUE_FILTER]);
    const int row = list ? list->GetCursorRow() : 0;
    auto closeWindow = [&] {
        if (UIPlayer* f = layouts_[CATALOGUE_FILTER])
            f->SetAnimState(4, true);
    };
    if (m & kCatalogueDecide) {
        // A filter that matches nothing is refused without sound and the window stays open, so the
        // edited values can still be changed.
        if (CountMatches(edited_) < 1)
            return;
        closeWindow();
        // The edited filter has to become the applied one before ApplyFilter, which works from
        // applied_, and ShowList then draws the new display list.
        applied_ = edited_;
        ApplyFilter();
        ShowList();
        p_se_play(se::DECIDE, 0);
        CloseFilter();
    } else if (m & kCatalogueCancel) {
        closeWindow();
        p_se_play(se::CANCEL, 0);
        CloseFilter();
    } else if (m & kCatalogueCycle) {
        // Reset touches the edited copy only; the list keeps the applied filter until the new
        // values are accepted.
        edited_ = {};
        p_se_play(se::DECIDE, 0);
        ShowFilterLabels();
    } else if ((m | r) & kCatalogueLeft || pad.wheel < 0) {
        // The wheel acts as left or right on the cursor row: below zero steps back, above zero
        // forward. Left is tested first, so it wins when both directions arrive together.
        StepFilterValue(row, -1);
        p_se_play(se::SWITCH, 0);
        ShowFilterLabels();
    } else if ((m | r) & kCatalogueRight || pad.wheel > 0) {
        StepFilterValue(row, +1);
        p_se_play(se::SWITCH, 0);
        ShowFilterLabels();
    }
}

// Tests each visible row's parts in the order left arrow, right arrow, row cursor and returns the
// first hit. For row 2 the left arrow gives 4 and the right arrow or the cursor 5, so an odd
// result means forward.
int GDatabase::HitTestFilterArrows(float x, float y) const
{
    UIListObject* list = ListOf(layouts_[CATALOGUE_FILTER]);
    if (!list)
        return -1;
    Log(LogLevel::Debug, "home", "list item=%d", list->GetRowItemCount());
    for (int i = 0; i < list->GetRowCount(); ++i) {
        UIBaseObject* cell = list->GetRowCell(i);
        const struct
        {
            const char* name;
            int hit;
        } parts[3] = {{"CMN_ARW06_L", 2 * i}, {"CMN_ARW06_R", 2 * i + 1}, {"ROW_KYO_DBF_ITEM_CSR", 2 * i + 1}};
        for (const auto& p : parts)
            if (UIBaseObject* o = FindRowObject(cell, p.name); o && o->HitTest(x, y, true, nullptr))
                return p.hit;
    }
    return -1;
}

void GDatabase::OnFilterLayoutEvent(int event)
{
    if (event != UI_EVENT_INPUT)
        return;
    PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return;
    if (arrowDelay_ <= 0 && (pad->triggered & 0x1000000u) == 0) {
        const int h = p_pad_left_click() ? HitTestFilterArrows(float(pad->pointerX), float(pad->pointerY)) : -1;
        if (h >= 0) {
            // The click is written into the pad record as a left or right press, so mouse and keys
            // take the same path through HandleFilterInput. The delay of 3 keeps further clicks
            // from stepping until Update has counted it down.
            pad->triggered |= (h & 1) ? kCatalogueRight : kCatalogueLeft;
            arrowDelay_ = 3;
        }
    }
    // Decide acts only through the footer's accept button.
    pad->triggered &= ~kCatalogueDecide;
    HandleFilterInput(*pad);
}

void GDatabase::OnMainLayoutEvent(int event)
{
    if (event == UI_EVENT_CLOSED) {
        // finished_ is set before the callback so that a host asking IsFinished from inside it
        // gets true.
        finished_ = true;
        if (closeFn_)
            closeFn_(closeData_);
    } else if (event == UI_EVENT_INPUT) {
        PadRecord* pad = p_pad_get_state(0);
        if (!pad)
            return;
        pad->triggered &= ~kCatalogueDecide;
        HandleMainInput(*pad);
    }
}

void GDatabase::OnListEvent(int event)
{
    // A moved cursor redraws the whole list, not just the detail, because the move may have
    // scrolled the rows, and the row names are written from the scroll position.
    if (event == UI_LIST_EVENT_ROW_MOVED || event == UI_LIST_EVENT_DECIDE) {
        ShowList();
    } else if (event == UI_LIST_EVENT_CANCEL) {
        UIPlayer* description = layouts_[CATALOGUE_DESCRIPTION];
        if (!description || description->IsPaused()) {
            p_se_play(se::CANCEL, 0);
            PutFooterAway();
            // The filters are cleared on leaving, so the next Show starts with every weapon in the
            // given order.
            ClearFilters();
            // Without a main layout no closing will end: the catalogue ends now.
            if (UIPlayer* main = layouts_[CATALOGUE_MAIN])
                main->SetAnimState(4, true);
            else
                OnMainLayoutEvent(UI_EVENT_CLOSED);
            return;
        }
        ClearFilters();
    }
}

void GDatabase::ShowList()
{
    if (UIListObject* list = ListOf(layouts_[CATALOGUE_MAIN])) {
        list->SetItemCount(0, int(display_.size()), 2, false);
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount() && scroll + row < int(display_.size()); ++row) {
            UIBaseObject* name = FindRowObject(list->GetRowCell(row), kRowName);
            if (!name)
                continue;
            const WeaponInfo_t* w = display_[size_t(scroll + row)];
            // The index entry counts from 1 and the flags from 0, so entry 5 reads position 4.
            // Only a weapon with bit 0 set shows its name; the others, and a catalogue without a
            // document, show the unseen text.
            const bool seen = doc_ && (doc_->corps().getWeaponSeenFlags(
                                           doc_->tables().getWeaponIndexEntry(w->number) - 1) & 0x01) != 0;
            char buffer[64] = {};
            std::strncpy(buffer, seen && w->name ? w->name : TextById(kTextUnseen), sizeof buffer - 1);
            name->SetText(buffer);
            // Puts each name back to its base, since the row the cursor has left may stand in
            // mid-scroll. ShowDetail then restarts the scroll counter.
            name->SetPos(nameBase_, nameBaseY_, true);
        }
    }
    ShowDetail();
}

// Runs from a layer callback and moves only the name under the cursor. The counter advances only
// for names wider than the limit, and ShowDetail sets it to 0 whenever the selection is redrawn.
void GDatabase::UpdateNameScroll()
{
    UIListObject* list = ListOf(layouts_[CATALOGUE_MAIN]);
    UIBaseObject* name = list ? FindRowObject(list->GetRowCell(list->GetCursorRow()), kRowName) : nullptr;
    if (!name)
        return;
    const float width = RowTextWidth(name->GetText());
    if (width <= kNameScrollWidth)
        return;
    // Counts 0-29 hold the name still and 30-259 slide it left by its width plus 30. A name 320
    // wide stands 350 x 115 / 230 = 175 to the left at count 145. After 260 the counter starts
    // over and the name jumps back to its base.
    const int c = nameScroll_;
    if (c <= 29)
        name->SetPos(nameBase_, nameBaseY_, true);
    else if (c <= 259)
        name->SetPos(nameBase_ - (width + 30.0f) * float(c - 30) / 230.0f, nameBaseY_, true);
    else if (c > 260)
        nameScroll_ = 0;
    ++nameScroll_;
}

void GDatabase::ResetPage()
{
    page_ = 0;
    ChangePage(0);
    ShowDetail();
}

// Fills the panel from the weapon under the cursor and the current page. It also sets
// detailAvailable_, which HandleMainInput relies on, so it must run after every change of the
// list, cursor or page.
void GDatabase::ShowDetail()
{
    shownIcons_.clear();
    const WeaponInfo_t* selected = Selected();
    // -1 stands for no weapon or no document; the tests in the next line come before the flags are
    // read, so it is not used as a position.
    const int position = selected && doc_ ? doc_->tables().getWeaponIndexEntry(selected->number) - 1 : -1;
    detailAvailable_ = selected && doc_ && (doc_->corps().getWeaponSeenFlags(position) & 0x01) != 0;
    static const char* const kPanel[] = {"KYO_DB_WEAPON_NAME", "WEAPON",          "KYO_DB_ICN_TYPE",
                                         "KYO_DB_ICN_BOARD",   "KYO_DB_ICN_MOVE", "KYO_DB_FRAME_0",
                                         "KYO_DB_FRAME_1",     "KYO_DB_FRAME_2",  "KYO_DB_FRAME_3"};
    for (const char* n : kPanel)
        Visible(Find(CATALOGUE_MAIN, n), detailAvailable_);
    static const char* const kPages[3] = {"KYO_DB_PAGE_0", "KYO_DB_PAGE_1", "KYO_DB_PAGE_2"};
    // The panel's other contents follow the detail as well.
    static const char* const kValues[] = {"KYO_DB_MEMBERS", "KYO_DB_STRENGTH", "KYO_DB_PRICE", "KYO_DB_VALUE6",
                                          "KYO_DB_VALUE1"};
    // An unseen weapon and an empty selection get the same blank panel. Each text and icon is
    // cleared on its own, since what the last seen weapon wrote would otherwise remain; anything
    // new filled in below needs clearing here too.
    if (!detailAvailable_) {
        for (const char* p : kPages)
            Visible(Find(CATALOGUE_MAIN, p), false);
        for (const char* v : kValues)
            SetTextOf(Find(CATALOGUE_MAIN, v), "");
        for (int i = 0; i < kPropertyIconsShown; ++i)
            Visible(Find(CATALOGUE_MAIN, ("KYO_DB_PROP_" + std::to_string(i)).c_str()), false);
        for (int i = 0; i < 8; ++i)
            Visible(Find(CATALOGUE_MAIN, ("KYO_DB_CARGO_" + std::to_string(i)).c_str()), false);
        for (int l = 1; l <= 4; ++l)
            Visible(Find(CATALOGUE_MAIN, ("KYO_DB_LV_" + std::to_string(l)).c_str()), false);
        for (int s = 0; s < 4; ++s)
            ShowSetCells(s, {"", "", "", ""});
        for (int l = 1; l <= 5; ++l) {
            SetTextOf(Find(CATALOGUE_MAIN, ("KYO_DB_SIGHT_" + std::to_string(l)).c_str()), "");
            SetTextOf(Find(CATALOGUE_MAIN, ("KYO_DB_ATTACK_" + std::to_string(l)).c_str()), "");
        }
        nameScroll_ = 0;
        return;
    }
    const KVORDocument& doc = *doc_;
    model::WeaponInfoAddSkill_t S;
    // From here on the figures come from S, the record built for this weapon number, not from the
    // catalogue's own entry.
    doc.buildSkilledWeapon(S, selected->number, false);

    for (int p = 0; p < 3; ++p)
        Visible(Find(CATALOGUE_MAIN, kPages[p]), p == page_);
    SetTextOf(Find(CATALOGUE_MAIN, "KYO_DB_WEAPON_NAME"), S.name);

    // Research badge.
    for (int l = 1; l <= 4; ++l)
        Visible(Find(CATALOGUE_MAIN, ("KYO_DB_LV_" + std::to_string(l)).c_str()), false);
    const int level = doc.tables().getDevelopLevel(S.number, doc.getDevelopPoints(S.number));
    // Exactly one badge is shown: levels 1-3 have their own and any other level takes badge 4, so
    // level 0 shows KYO_DB_LV_4.
    Visible(Find(CATALOGUE_MAIN, ("KYO_DB_LV_" + std::to_string(level >= 1 && level <= 3 ? level : 4)).c_str()),
            true);

    SetPictureAt(Find(CATALOGUE_MAIN, "WEAPON"), "/UI/WEAPON/WEAPON_%05d.QVA", S.number);
    SetPictureAt(Find(CATALOGUE_MAIN, "KYO_DB_ICN_TYPE"), "/UI/ICN/TYPE/ICN_TYPE_ARM_%02d.QVA", S.unitType);
    UIBaseObject* board = Find(CATALOGUE_MAIN, "KYO_DB_ICN_BOARD");
    // Hidden first and shown only with a valid icon, as -1 means the weapon has no board icon and
    // the last weapon's picture would remain.
    Visible(board, false);
    if (const int b = WeaponBoardIconIndex(S.flags); b != -1) {
        Visible(board, true);
        SetPictureAt(board, "/UI/ICN/TYPE/ICN_TYPE_BOARD_%02d.QVA", b);
    }
    SetPictureAt(Find(CATALOGUE_MAIN, "KYO_DB_ICN_MOVE"), "/UI/ICN/TYPE/ICN_TYPE_MOVE_%02d.QVA", S.moveType);

    const int members = S.GetMemberCount();
    SetTextOf(Find(CATALOGUE_MAIN, "KYO_DB_MEMBERS"), Number(members).c_str());
    // Strength and price are stored per member and multiplied in 64 bits, so the product cannot
    // overflow an int: 10 members at 4000 each show 40000.
    SetTextOf(Find(CATALOGUE_MAIN, "KYO_DB_STRENGTH"), Number(int64_t(S.strengthPerMember) * members).c_str());
    SetTextOf(Find(CATALOGUE_MAIN, "KYO_DB_PRICE"), Number(int64_t(S.unitPrice) * members).c_str());
    SetTextOf(Find(CATALOGUE_MAIN, "KYO_DB_VALUE6"), Number(S.GetWord72(6)).c_str());
    SetTextOf(Find(CATALOGUE_MAIN, "KYO_DB_VALUE1"), Number(S.weaponValue1).c_str());
    // The layout cells are numbered 1-5 like the array entries they show; entry 0 of both arrays
    // has no cell.
    for (int l = 1; l <= 5; ++l) {
        SetTextOf(Find(CATALOGUE_MAIN, ("KYO_DB_SIGHT_" + std::to_string(l)).c_str()), Number(S.sightRange[l]).c_str());
        SetTextOf(Find(CATALOGUE_MAIN, ("KYO_DB_ATTACK_" + std::to_string(l)).c_str()),
                  Number(S.attackRange[l]).c_str());
    }

    // Property icons: the first twelve set flags.
    shownIcons_ = ShowPropertyIcons(layouts_[CATALOGUE_MAIN], "KYO_DB_PROP_%d", doc, S);

    // Cargo.
    for (int i = 0; i < model::kCargoCompartments; ++i) {
        UIBaseObject* cargo = Find(CATALOGUE_MAIN, ("KYO_DB_CARGO_" + std::to_string(i)).c_str());
        const int icon = WeaponBoardIconIndex(S.cargoMask[i]);
        Visible(cargo, icon != -1);
        if (icon != -1 && cargo) {
            SetPictureAt(FindRowObject(cargo, "KYO_DB_CARGO_ICN"), "/UI/ICN/WEP_MOUNT/ICN_WEP_MOUNT_%03d.QVA", icon);
            SetTextOf(FindRowObject(cargo, "KYO_DB_CARGO_NUM"), Number(S.cargoCapacity[i]).c_str());
        }
    }

    // Armament sets, one cell each: fuel, movement, byte 8 and the ammunition cost.
    for (int s = 0; s < model::kArmamentSets; ++s) {
        if (!S.HasLoadoutSet(s)) {
            const std::string none = TextById(kTextNone);
            ShowSetCells(s, {none, none, none, none});
            continue;
        }
        // The cost of a full load is the sum over the slots of price per round times the set's
        // rounds: 20 x 10 and 50 x 4 give 400. The sum stops at the first slot without an
        // armament, so later slots do not count.
        int64_t cost = 0;
        for (int j = 0; j < model::kWeaponSlots; ++j) {
            if (S.slots[j].armsNumber < 1)
                break;
            if (const model::ArmamentRecord* a = doc.tables().getArmament(S.slots[j].armsNumber))
                cost += int64_t(a->armsValue5) * S.sets[s].ammo[j];
        }
        ShowSetCells(s, {Number(S.sets[s].fuel), Number(S.sets[s].moveRange), Number(S.sets[s].setValue),
                         std::to_string(static_cast<long long>(cost))});
    }

    // Page 0: the armament rows.
    if (page_ == 0) {
        for (int i = 0; i < model::kWeaponSlots; ++i) {
            UIBaseObject* row = Find(CATALOGUE_MAIN, ("KYO_DB_ARM_" + std::to_string(i)).c_str());
            const model::ArmamentRecord* a =
                S.slots[i].armsNumber >= 1 ? doc.tables().getArmament(S.slots[i].armsNumber) : nullptr;
            Visible(row, a != nullptr);
            if (!a || !row)
                continue;
            // The picture numbers start one above the kinds, so kind 0 uses ICN_ARM_001.
            SetPictureAt(FindRowObject(row, "KYO_DB_ARM_ICN"), "/UI/ICN/ARM/ICN_ARM_%03d.QVA", a->kind + 1);
            SetTextOf(FindRowObject(row, "KYO_DB_ARM_NAME"), a->name);
            // Flags, attack and kind are asked of S for this slot, while the remaining figures of
            // the row come straight from the armament table's record.
            const int flags = S.GetSlotArmsFlags(doc, i);
            const int attack = S.GetSlotArmsValue3(doc, i);
            const int kind = S.GetSlotArmsKind(doc, i);
            const std::string attackText = ArmamentAttackDashed(kind, attack) ? TextById(kTextNone) : Number(attack);
            char values[128];
            std::snprintf(values, sizeof values, "%d  %d  %d  %d  %s  %s  %d", a->armsValue1, S.slots[i].slotCount,
                          a->attack[1], a->armsValue2, TextById(ArmamentFlag80Text(a->flags)),
                          attackText.c_str(), a->armsValue5);
            SetTextOf(FindRowObject(row, "KYO_DB_ARM_VALUES"), values);
            const std::string prop = std::string(TextById(ArmamentPropertyTextA(uint32_t(flags)))) + "  " +
                                     TextById(ArmamentPropertyTextB(uint32_t(flags)));
            SetTextOf(FindRowObject(row, "KYO_DB_ARM_PROP"), prop.c_str());
            std::string ammo;
            // One entry per armament set, joined by two spaces. A set the weapon lacks keeps its
            // place with the dash text, so the position still tells which set a number belongs to.
            for (int s = 0; s < model::kArmamentSets; ++s)
                ammo += (s ? "  " : "") +
                        (S.HasLoadoutSet(s) ? Number(S.sets[s].ammo[i]) : std::string(TextById(kTextNone)));
            SetTextOf(FindRowObject(row, "KYO_DB_ARM_AMMO"), ammo.c_str());
        }
    } else {
        // Pages 1 and 2: movement cost per terrain, "-" where it cannot go.
        const std::vector<int>& terrains = DetailPageTerrains(page_);
        for (size_t c = 0; c < terrains.size(); ++c) {
            char name[40];
            std::snprintf(name, sizeof name, "KYO_DB_LAND_NAME_%02d", int(c));
            // Pages 1 and 2 number their cells alike from 00, so the search starts inside the
            // current page's object; a search of the whole layout could not tell the two apart.
            UIBaseObject* label = FindRowObject(Find(CATALOGUE_MAIN, ("KYO_DB_PAGE_" + std::to_string(page_)).c_str()), name);
            std::snprintf(name, sizeof name, "KYO_DB_LAND_COST_%02d", int(c));
            UIBaseObject* cost = FindRowObject(Find(CATALOGUE_MAIN, ("KYO_DB_PAGE_" + std::to_string(page_)).c_str()), name);
            // A terrain number beyond the land table leaves the name empty and the cost "-". A
            // cost of 0 and a move type outside the table also give "-".
            const model::LandRecord* land = terrains[c] < doc.tables().getLandCount() ? &doc.tables().getLandInfo(terrains[c]) : nullptr;
            SetTextOf(label, land ? land->name : "");
            const int move = land && S.moveType < model::kMoveTypeCount ? land->moveCost[S.moveType] : 0;
            SetTextOf(cost, move == 0 ? "-" : Number(move).c_str());
        }
    }
    nameScroll_ = 0;
}

void GDatabase::ShowDescription()
{
    const WeaponInfo_t* w = Selected();
    if (!w)
        return;
    // Loaded before anything is shown, because the name, the short texts, the line count and the
    // preview distance all come from it.
    LoadDescription(*w);
    UIPlayer* window = layouts_[CATALOGUE_DESCRIPTION];
    OpenPageLayout(window);
    SetTextOf(Find(CATALOGUE_DESCRIPTION, "SLG_INF_WEP_NAME"), description_.name.c_str());
    for (int k = 0; k < 3; ++k) {
        const std::string& s = description_.shortTexts[k];
        SetTextOf(Find(CATALOGUE_DESCRIPTION, ("SLG_INF_WEP_SHORT_" + std::to_string(k)).c_str()),
                  s.empty() ? TextById(kTextNone) : s.c_str());
    }
    if (UIListObject* list = ListOf(window))
        list->SetItemCount(0, int(lines_.size()), 0, false);
    ShowDescriptionLines();
    char path[64];
    // Folder and file both carry the weapon number: weapon 12 loads weapon/12/12.vpk.
    std::snprintf(path, sizeof path, "weapon/%d/%d.vpk", w->number, w->number);
    CreatePreview(path);
}

void GDatabase::ShowDescriptionLines()
{
    UIListObject* list = ListOf(layouts_[CATALOGUE_DESCRIPTION]);
    if (!list)
        return;
    const int s = list->GetScrollRow();
    for (int i = 0; i < list->GetRowCount(); ++i) {
        UIBaseObject* cell = list->GetRowCell(i);
        const bool shown = s + i < int(lines_.size());
        Visible(cell, shown);
        if (shown)
            SetTextOf(FindRowObject(cell, "SLG_INF_WEP_DESC_TXT"), lines_[size_t(s + i)].c_str());
    }
}

void GDatabase::OnDescriptionEvent(int event)
{
    // Drawing the model starts only when the window has finished opening, although the model was
    // already loaded by ShowDescription.
    if (event == UI_EVENT_OPENED) {
        if (UIPlayerMgr* mgr = GetUIPlayerMgr())
            mgr->SetLayerCallback(kPreviewLayer, PreviewLayer, this);
    } else if (event == UI_EVENT_INPUT) {
        const PadRecord* pad = p_pad_get_state(0);
        if (pad && (pad->triggered & kCatalogueCancel)) {
            p_se_play(se::CANCEL, 0);
            CloseDescription();
        }
    }
}

void GDatabase::CloseDescription()
{
    if (UIPlayer* d = layouts_[CATALOGUE_DESCRIPTION])
        d->SetAnimState(4, true);
    // The layer callback is removed before the model is released, so no further draw is asked for
    // while its resources go away.
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->SetLayerCallback(kPreviewLayer, nullptr, nullptr);
    ReleasePreview();
    ResumeMain();
}

void GDatabase::CreatePreview(const char* modelPath)
{
    // Only one preview exists at a time, and this class owns it; ReleasePreview is the place that
    // deletes it.
    if (preview_)
        ReleasePreview();
    // Not entered in the actor manager: nothing else steps or draws it.
    preview_ = new CVActor(2);
    preview_->flags.SetBit(ACTOR_BIT_VISIBLE, 1);
    preview_->flags.SetBit(ACTOR_BIT_ACTIVE, 1);
    preview_->flags.SetBit(ACTOR_BIT_DRAWABLE, 1);
    preview_->LoadModel(modelPath, 0);
}

void GDatabase::ReleasePreview()
{
    if (!preview_)
        return;
    // The frame that may still draw the model's buffers ends first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The queues are emptied before the managers release their resources, as queued entries may
    // still refer to the model's buffers.
    ClearMeshQueues();
    // Every engine resource goes: no battle view runs beside the catalogue.
    CVLightMgr::GetInstance().ReleaseGroup(-1);
    CVActorMgr::GetInstance().ReleaseGroup(-1);
    CVModelMgr::GetInstance().ReleaseGroup(-1);
    CVCameraMgr::GetInstance().ReleaseGroup(-1);
    CVParticleMgr::GetInstance().ReleaseGroup(-1);
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    delete preview_;
    preview_ = nullptr;
}

void GDatabase::DrawPreview(float step)
{
    // Done before the tests below, so the text follows the list's scrolling on each call even when
    // no model can be drawn.
    ShowDescriptionLines();
    const WeaponInfo_t* w = Selected();
    UIPlayer* window = layouts_[CATALOGUE_DESCRIPTION];
    if (!w || !window || window->IsPaused() || !preview_)
        return;
    // The camera steps only after the tests have passed, so the angle stands still while nothing
    // is drawn.
    const PreviewCamera camera = StepPreview(step, w->GetLayerNo());
    CVMatrix44 view, projection;
    view.SetIdentity();
    view.SetLookAt(CVVector3(camera.eye[0], camera.eye[1], camera.eye[2]),
                   CVVector3(camera.target[0], camera.target[1], camera.target[2]), CVVector3(0, 1, 0), 0.0f);
    projection.SetIdentity();
    projection.SetPerspective(0.1f, 2000.0f, 60.0f, 0.5666f);
    SetMeshMatrixSlot(view.m, 2);
    SetMeshMatrixSlot(projection.m, 3);
    // Both draws must lie between this call and the reset to 0 at the end; without the reset,
    // meshes queued later would land in the overlay list too.
    SetQueueOverlay(1);
    CVRendState state;
    state.floatOne = 1.0f;
    state.floatTwo = 2.0f;
    state.flags.SetBit(1, 0);
    state.flags.SetBit(0, 1);
    SetShaderParamSlot(1, 1, 1, 1, 10);
    // Fog starts far beyond the model: without this the last scene's fog
    // (or none set at all) covers every pixel of it.
    if (g_pDrawDevice)
        g_pDrawDevice->SetDrawParams(10000.0f, 20000.0f, 0.5f);
    // The model is queued twice with the same state, first with pass selector 2 and then with 1.
    state.passSelector = 2;
    preview_->Draw(state, 1);
    state.passSelector = 1;
    preview_->Draw(state, 1);
    SetQueueOverlay(0);
}

} // namespace ov::home
