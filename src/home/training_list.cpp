#include "home/training_list.h"

#include "app/layout_link.h"
#include "engine/core/data_file.h"
#include "engine/gfx/draw_device.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/map_file.h"
#include "model/map_file_reader.h"
#include "model/map_loader.h"
#include "platform/p_fade.h"
#include "platform/p_sound_front.h"
#include "script/voice_play.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace ov::home {

namespace {

constexpr const char* kDetailFile = "UI/120_KYOTEN_R_KUNREN.MNU";

constexpr const char* kDetailTitle = "KYOTEN_R_KUNREN_TITLE";
constexpr const char* kDetailValue = "KYOTEN_R_KUNREN_VALUE";
constexpr const char* kDetailMap = "KYOTEN_R_KUNREN_MAP";
constexpr int kDescriptionRows = 8;

// Record fields: the map file name, the description, the value.
constexpr size_t kTrainingMapName = 66, kTrainingDescription = 130, kTrainingValue = 1154;

std::recursive_mutex g_trainingLock;

const char* TrainingText(const model::TrainingInfoRecord& r, size_t at)
{
    return reinterpret_cast<const char*>(&r.bytes[at]);
}

bool TrainingInUse(const model::TrainingInfoRecord& r)
{
    return r.Number() != 0 || r.bytes[2] != 0 || r.bytes[kTrainingMapName] != 0;
}



void SetTrainingText(UIPlayer* layout, const char* name, const char* text)
{
    if (UIBaseObject* o = FindPageObject(layout, name))
        o->SetText(text);
}

} // namespace

GHomeFacilityTrainingList::GHomeFacilityTrainingList(GMainWinHome* home) : GHomeBase(home) {}

GHomeFacilityTrainingList::~GHomeFacilityTrainingList()
{
    Close();
}

const model::TrainingInfoRecord& GHomeFacilityTrainingList::Entry(int i) const
{
    return *static_cast<const model::TrainingInfoRecord*>(entries_.At(i)->record);
}

void GHomeFacilityTrainingList::Open()
{
    BuildUI();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_FACILITY, 1).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_KUNREN");
    }
}

void GHomeFacilityTrainingList::BuildUI()
{
    list_ = CreateLayoutOnLayer(kStageListFile, kStageListLayer);
    detail_ = CreateLayoutOnLayer(kDetailFile, kStageDetailLayer);
    if (list_) {
        list_->SetShown(false);
        list_->SetCallback(OnLayoutCallback, this);
    }
    if (detail_)
        detail_->SetShown(false);
    if (UIListObject* list = PageList(list_)) {
        list->SetListEventFn(OnListCallback, this);
        list->SetPointerInput(1);
        if (UIBaseObject* title = FindRowObject(list->GetRowCell(0), kStageRowTitle)) {
            baseX_ = title->GetPos().x;
            baseY_ = title->GetPos().y;
        }
    }
    model::KVORDocument* doc = model::GetGameDocument();
    if (doc && home_) {
        const int n = std::min(kTrainingCount, doc->tables().getTrainingInfoCount());
        for (int i = 0; i < n; ++i) {
            const model::TrainingInfoRecord& r = doc->tables().getTrainingInfo(i);
            if (!TrainingInUse(r))
                break;
            int flag = 0;
            if (!home_->GetVariable(StageFlagName("select", r.Number()).c_str(), &flag))
                continue;
            const std::string map = std::string("/MAP/") + TrainingText(r, kTrainingMapName);
            if (GetDataFileSize(map.c_str()) <= 0)
                continue;
            entries_.Add(&r);
        }
    }
    RefreshRows();
    if (home_)
        home_->SelectStage(false, -1);
    if (doc)
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 5);
    OpenPageLayout(list_);
    OpenPageLayout(detail_);
    std::lock_guard<std::recursive_mutex> hold(g_trainingLock);
    ready_ = 1;
}

int GHomeFacilityTrainingList::Cursor() const
{
    if (UIListObject* list = PageList(list_))
        return list->GetSelectedIndexOnAxis(1);
    return cursor_;
}

void GHomeFacilityTrainingList::RefreshRows()
{
    if (UIListObject* list = PageList(list_)) {
        list->SetItemCount(0, EntryCount(), 0, false);
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount(); ++row) {
            UIBaseObject* cell = list->GetRowCell(row);
            const int entry = scroll + row;
            if (UIBaseObject* mark = FindRowObject(cell, kStageRowCleared))
                SetUITreeVisible(mark, false, true);
            UIBaseObject* title = FindRowObject(cell, kStageRowTitle);
            if (entry >= EntryCount()) {
                if (title)
                    title->SetText("");
                continue;
            }
            if (title) {
                title->SetText(Entry(entry).Title());
                title->SetPos(baseX_, baseY_, true);
            }
            int cleared = 0;
            if (UIBaseObject* mark = FindRowObject(cell, kStageRowCleared);
                mark && home_ && home_->GetVariable(StageFlagName("clear", Entry(entry).Number()).c_str(), &cleared) &&
                cleared > 0)
                SetUITreeVisible(mark, true, true);
        }
    }
    const int at = Cursor();
    if (at >= 0 && at < EntryCount())
        ShowDetail(at);
    slide_ = 0;
}

void GHomeFacilityTrainingList::ShowDetail(int entry)
{
    const model::TrainingInfoRecord& r = Entry(entry);
    const char* mapName = TrainingText(r, kTrainingMapName);
    model::MapFileReader file;
    model::MapFile map;
    const bool read = file.Open((std::string("Map/") + mapName).c_str()) &&
                      model::ParseMapFile(file.Bytes().data(), file.Bytes().size(), model::MapForm::File, map,
                                          nullptr);
    for (int i = 0; i < 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "KYOTEN_R_KUNREN_SIDE%d", i);
        if (UIBaseObject* o = FindPageObject(detail_, name))
            SetUITreeVisible(o, false, true);
    }
    FreeStringList(&lines_);
    if (!read) {
        detailTitle_ = "File read error!!";
        detailValue_ = "0";
        lines_.push_back("error file:" + std::string(mapName));
        sides_ = mapWidth_ = mapHeight_ = 0;
    } else {
        mapWidth_ = map.Width();
        mapHeight_ = map.Height();
        sides_ = 0;
        while (sides_ < map.sideCount && sides_ < 8 && map.sides[size_t(sides_)].InPlay())
            ++sides_;
        detailTitle_ = r.Title();
        detailValue_ = TrainingText(r, kTrainingValue);
        WrapTextToLines(&lines_, TrainingText(r, kTrainingDescription), kDescriptionChars);
        for (int i = 0; i < sides_; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "KYOTEN_R_KUNREN_SIDE%d", i);
            if (UIBaseObject* o = FindPageObject(detail_, name))
                SetUITreeVisible(o, true, true);
        }
        // The mini-map: one pixel per hex, coloured by its land.
        UIBaseObject* picture = FindPageObject(detail_, kDetailMap);
        model::KVORDocument* doc = model::GetGameDocument();
        if (picture && doc && g_pDrawDevice) {
            model::MapPreview preview;
            preview.header = map.header.bytes.data();
            std::vector<uint8_t> hexes(map.hexes.size() * model::kMapHexSize);
            for (size_t k = 0; k < map.hexes.size(); ++k)
                std::memcpy(hexes.data() + k * model::kMapHexSize, map.hexes[k].bytes.data(), model::kMapHexSize);
            preview.hexes = hexes.data();
            std::vector<uint8_t> image;
            model::MapDataLoader().BuildPreviewMiniMap(*doc, preview, image);
            CDrawSurface* texture = nullptr;
            if (!image.empty() &&
                g_pDrawDevice->LoadTextureMemory("training_minimap.bmp", image.data(), int(image.size()), &texture,
                                                 0) &&
                texture && !picture->ReplaceTexture(texture, true)) {
                if (UIDrawDevice* dev = GetUIDrawDevice())
                    dev->ReleaseTexture(texture);
            }
        }
    }
    SetTrainingText(detail_, kDetailTitle, detailTitle_.c_str());
    SetTrainingText(detail_, kDetailValue, detailValue_.c_str());
    for (int i = 0; i < kDescriptionRows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "KYOTEN_R_KUNREN_DESC%d", i);
        SetTrainingText(detail_, name, i < int(lines_.size()) ? lines_[size_t(i)].c_str() : "");
    }
}

void GHomeFacilityTrainingList::OnListCallback(int event, int a, int, void* data)
{
    static_cast<GHomeFacilityTrainingList*>(data)->OnListEvent(event, a);
}

void GHomeFacilityTrainingList::OnLayoutCallback(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GHomeFacilityTrainingList*>(data)->OnLayoutEvent(event);
}

void GHomeFacilityTrainingList::OnListEvent(int event, int index)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_trainingLock);
        if (!ready_)
            return;
    }
    if (!home_ || home_->IsSaveLoadBusy() || leaving_ || finished_)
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
        if (at < 0 || at >= EntryCount())
            break;
        home_->SelectStage(true, Entry(at).Number());
        StartScreenFade(3, 15, 0);
        leaving_ = true;
        break;
    }
    case UI_LIST_EVENT_CANCEL:
        home_->SetVariable("COMMAND_ID", 0);
        home_->NotifyParent(HOME_NOTICE_RESUME);
        CloseLayouts();
        p_se_play(4, 0);
        break;
    default:
        break;
    }
}

void GHomeFacilityTrainingList::CloseLayouts()
{
    ClosePageLayout(detail_);
    // The list's closing ends the page; without a list it ends now.
    if (!ClosePageLayout(list_))
        OnLayoutEvent(UI_EVENT_CLOSED);
}

void GHomeFacilityTrainingList::OnLayoutEvent(int event)
{
    if (home_ && home_->IsSaveLoadBusy())
        return;
    if (event == UI_EVENT_OPENED) {
        for (UIPlayer* l : {list_, detail_})
            if (l)
                l->SetModal(false);
    } else if (event == UI_EVENT_CLOSED && !finished_) {
        if (home_)
            home_->RestoreMainMenu();
        finished_ = true;
    }
}

void GHomeFacilityTrainingList::Update(uint32_t)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_trainingLock);
        if (!ready_)
            return;
    }
    if (!home_ || home_->IsSaveLoadBusy() || finished_ || (list_ && list_->GetAnimState() == 4))
        return;
    if (leaving_) {
        if (GetScreenFadeState(1) == FADE_OUT_DONE)
            CloseLayouts();
        return;
    }
    const int at = Cursor();
    if (at < 0 || at >= EntryCount())
        return;
    nameShift_ = MarqueeStep(slide_, RowTextWidth(Entry(at).Title()));
    if (UIListObject* list = PageList(list_))
        if (UIBaseObject* title = FindRowObject(list->GetRowCell(at - list->GetScrollRow()), kStageRowTitle))
            title->SetX(baseX_ - nameShift_, true);
}

void GHomeFacilityTrainingList::Close()
{
    DeleteLayout(list_);
    DeleteLayout(detail_);
    entries_.Free();
    FreeStringList(&lines_);
    home_ = nullptr;
    finished_ = true;
}

} // namespace ov::home
