#include "home/request_list.h"

#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "host/base/log.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "platform/p_fade.h"
#include "platform/p_sound_front.h"
#include "script/voice_play.h"

#include <cstdio>
#include <mutex>

namespace ov::home {

namespace {

constexpr const char* kPanelFile = "UI/110_KYOTEN_R_IRAI.MNU";

constexpr const char* kPanelDescription = "KYOTEN_R_IRAI_DESC";
constexpr const char* kPanelTitle = "KYOTEN_R_IRAI_TITLE";
constexpr const char* kPanelPicture = "KYOTEN_R_IRAI_PIC";

// Record fields: picture x and y, the description.
constexpr size_t kPictureX = 66, kPictureY = 68, kMissionDescription = 134;

std::recursive_mutex g_requestPageLock;

int Word(const model::ScenarioInfoRecord& r, size_t at)
{
    return r.bytes[at] | (r.bytes[at + 1] << 8);
}


const char* Description(const model::ScenarioInfoRecord& r)
{
    return reinterpret_cast<const char*>(&r.bytes[kMissionDescription]);
}



} // namespace

GHomeFacilityRequestList::GHomeFacilityRequestList(GMainWinHome* home) : GHomeBase(home) {}

GHomeFacilityRequestList::~GHomeFacilityRequestList()
{
    Close();
}

void GHomeFacilityRequestList::Open()
{
    BuildUI();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_FACILITY, 0).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_IRAI");
    }
}

void GHomeFacilityRequestList::BuildUI()
{
    list_ = CreateLayoutOnLayer(kStageListFile, kStageListLayer);
    panel_ = CreateLayoutOnLayer(kPanelFile, kStageDetailLayer);
    if (panel_) {
        panel_->SetShown(false);
        panel_->SetCallback(OnLayoutCallback, this);
    }
    if (list_)
        list_->SetShown(false);
    if (UIListObject* list = PageList(list_)) {
        list->SetListEventFn(OnListCallback, this);
        list->SetPointerInput(1);
        if (UIBaseObject* title = FindRowObject(list->GetRowCell(0), kStageRowTitle)) {
            baseX_ = title->GetPos().x;
            baseY_ = title->GetPos().y;
        } else {
            Log(LogLevel::Warning, "home", "not found uiobject:%s", kStageRowTitle);
        }
    }

    model::KVORDocument* doc = model::GetGameDocument();
    if (doc && home_) {
        const int n = std::min(kMissionCount, doc->tables().getScenarioInfoCount());
        for (int i = 0; i < n; ++i) {
            const model::ScenarioInfoRecord& r = doc->tables().getScenarioInfo(i);
            if (!MissionInUse(r))
                break;
            int open = 0;
            if (home_->GetVariable(StageFlagName("select", r.Number()).c_str(), &open) && open > 0)
                requests_.push_back(r);
        }
    }
    RefreshRows();
    if (doc)
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 4);
    if (home_)
        home_->SelectStage(false, -1);
    OpenPageLayout(list_);
    OpenPageLayout(panel_);
    // Without a panel layout no opening ends: the panel is shown now.
    if (!panel_)
        OnPanelMessage(UI_EVENT_OPENED);
    std::lock_guard<std::recursive_mutex> hold(g_requestPageLock);
    ready_ = 1;
}

bool GHomeFacilityRequestList::RequestCleared(int i) const
{
    int cleared = 0;
    return home_ && i >= 0 && i < RequestCount() &&
           home_->GetVariable(StageFlagName("clear", Request(i).Number()).c_str(), &cleared) && cleared > 0;
}

int GHomeFacilityRequestList::Cursor() const
{
    if (UIListObject* list = PageList(list_))
        return list->GetSelectedIndexOnAxis(1);
    return cursor_;
}

void GHomeFacilityRequestList::RefreshRows()
{
    UIListObject* list = PageList(list_);
    if (list) {
        list->SetItemCount(0, RequestCount(), 0, false);
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount(); ++row) {
            UIBaseObject* cell = list->GetRowCell(row);
            const int entry = scroll + row;
            if (UIBaseObject* mark = FindRowObject(cell, kStageRowCleared))
                SetUITreeVisible(mark, false, true);
            UIBaseObject* title = FindRowObject(cell, kStageRowTitle);
            if (entry >= RequestCount()) {
                if (title)
                    title->SetText("");
                continue;
            }
            if (title) {
                title->SetText(Request(entry).Title());
                title->SetPos(baseX_, baseY_, true);
            }
            if (UIBaseObject* mark = FindRowObject(cell, kStageRowCleared); mark && RequestCleared(entry))
                SetUITreeVisible(mark, true, true);
        }
    }
    const int at = Cursor();
    panelDescription_ = at >= 0 && at < RequestCount() ? Description(Request(at)) : "";
    if (UIBaseObject* o = FindPageObject(panel_, kPanelDescription))
        o->SetText(panelDescription_.c_str());
    marquee_ = 0;
    RefreshPanel();
}

void GHomeFacilityRequestList::RefreshPanel()
{
    const int at = Cursor();
    if (at < 0 || at >= RequestCount())
        return;
    const model::ScenarioInfoRecord& r = Request(at);
    char path[64];
    std::snprintf(path, sizeof path, "/UI/KYOTEN/AREA/KYOTEN_PIC_AREA%03d.QVA", r.Number());
    UIBaseObject* picture = FindPageObject(panel_, kPanelPicture);
    if (UIDrawDevice* dev = GetUIDrawDevice(); dev && picture) {
        CDrawSurface* texture = nullptr;
        if (dev->LoadTexture(path, &texture, 1, 0, 0) && texture && !picture->ReplaceTexture(texture, true))
            dev->ReleaseTexture(texture);
    }
    pictureX_ = Word(r, kPictureX) + kOriginX;
    pictureY_ = Word(r, kPictureY) + kOriginY;
    if (picture)
        picture->SetPos(float(pictureX_), float(pictureY_), true);
    panelTitle_ = r.Title();
    if (UIBaseObject* o = FindPageObject(panel_, kPanelTitle))
        o->SetText(panelTitle_.c_str());
}

void GHomeFacilityRequestList::OnListCallback(int event, int a, int, void* data)
{
    static_cast<GHomeFacilityRequestList*>(data)->OnListEvent(event, a);
}

void GHomeFacilityRequestList::OnLayoutCallback(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GHomeFacilityRequestList*>(data)->OnPanelMessage(event);
}

void GHomeFacilityRequestList::OnListEvent(int event, int index)
{
    if (!home_ || home_->IsSaveLoadBusy() || closing_ || finished_)
        return;
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
    case UI_LIST_EVENT_ROW_HOVER:
        if (!PageList(list_))
            cursor_ = index;
        RefreshRows();
        break;
    case UI_LIST_EVENT_DECIDE: {
        const int at = PageList(list_) ? PageList(list_)->GetSelectedIndex() : index;
        if (at < 0 || at >= RequestCount())
            break;
        model::SetMissionTitle(Request(at).Title());
        home_->SelectStage(true, Request(at).Number());
        StartScreenFade(3, 15, 0);
        closing_ = true;
        break;
    }
    case UI_LIST_EVENT_CANCEL:
        if (home_->TutorialStatus() == 3)
            break;
        linkLine_ = false;
        home_->SetVariable("COMMAND_ID", 0);
        home_->NotifyParent(HOME_NOTICE_RESUME);
        CloseLayouts();
        p_se_play(4, 0);
        break;
    default:
        break;
    }
}

void GHomeFacilityRequestList::CloseLayouts()
{
    ClosePageLayout(list_);
    // The panel's closing ends the page; without a panel it ends now.
    if (!ClosePageLayout(panel_))
        OnPanelMessage(UI_EVENT_CLOSED);
}

void GHomeFacilityRequestList::OnPanelMessage(int event)
{
    if (home_ && home_->IsSaveLoadBusy())
        return;
    if (event == UI_EVENT_OPENED && !closing_) {
        linkLine_ = true;
        RefreshPanel();
    } else if (event == UI_EVENT_CLOSED && !finished_) {
        if (home_)
            home_->RestoreMainMenu();
        finished_ = true;
    }
}

void GHomeFacilityRequestList::Update(uint32_t)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_requestPageLock);
        if (!ready_)
            return;
    }
    if (!home_ || home_->IsSaveLoadBusy() || finished_ || (list_ && list_->GetAnimState() == 4))
        return;
    if (closing_) {
        if (GetScreenFadeState(1) == FADE_OUT_DONE)
            CloseLayouts();
        return;
    }
    UIListObject* list = PageList(list_);
    const int at = Cursor();
    if (!list || at < 0 || at >= RequestCount())
        return;
    UIBaseObject* title = FindRowObject(list->GetRowCell(at - list->GetScrollRow()), kStageRowTitle);
    titleShift_ = MarqueeStep(marquee_, RowTextWidth(Request(at).Title()));
    if (title)
        title->SetX(baseX_ - titleShift_, true);
}

void GHomeFacilityRequestList::Close()
{
    DeleteLayout(list_);
    DeleteLayout(panel_);
    requests_.clear();
    home_ = nullptr;
    finished_ = true;
}

} // namespace ov::home
