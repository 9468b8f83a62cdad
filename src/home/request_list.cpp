/*
 * Fills the mission request page from the scenario table and the script's stage flags, and keeps a
 * detail panel in step with the cursor. BuildUI appends the open missions to one list, which the
 * entry count, stages, titles and details all index; Close empties it, so a Close belongs between
 * two openings. Once the panel has opened, each refresh redraws the line from the cursor row to
 * the area picture, until the player goes back.
 */
#include "home/request_list.h"

#include "engine/ui/list_object.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "script/voice_play.h"

#include <cstdio>

using namespace ov::ui;
using namespace ov::gfx;

namespace ov::home {

namespace {

constexpr const char* kPanelFile = "UI/110_KYOTEN_R_IRAI.MNU";
constexpr const char* kPanelDescription = "KYOTEN_R_IRAI_DESC";
constexpr const char* kPanelTitle = "KYOTEN_R_IRAI_TITLE";
constexpr const char* kPanelPicture = "KYOTEN_R_IRAI_PIC";

// Record fields: picture x and y, the description.
constexpr size_t kPictureX = 66, kPictureY = 68, kMissionDescription = 134;

int RecordWord(const model::ScenarioInfoRecord& r, size_t at)
{
    // The low byte comes first: bytes 0x2C, 0x01 give 300.
    return r.bytes[at] | (r.bytes[at + 1] << 8);
}

} // namespace

GHomeFacilityRequestList::~GHomeFacilityRequestList()
{
    // Inside the destructor this runs this class's own Close, not that of a derived class.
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
    MakeLayouts(kPanelFile, true);
    model::KVORDocument* doc = model::GetGameDocument();
    if (doc && home_) {
        const int n = std::min(kMissionCount, doc->tables().getScenarioInfoCount());
        for (int i = 0; i < n; ++i) {
            const model::ScenarioInfoRecord& r = doc->tables().getScenarioInfo(i);
            // The first record not in use ends the scan, so a record after a gap is not listed.
            if (!MissionInUse(r))
                break;
            int open = 0;
            // open starts at 0 for each record, so a flag that cannot be read leaves the mission
            // out.
            if (home_->GetVariable(StageFlagName("select", r.Number()).c_str(), &open) && open > 0)
                requests_.push_back(r);
        }
    }
    // Has to follow the loop, as EntryCount and EntryStage read the list filled there.
    RefreshRows();
    if (doc)
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 4);
    // Bonuses chosen on the training page belong to a training battle only:
    // a mission chosen here starts without them.
    if (doc)
        doc->turn().phase().SetTrainingBonus(0, 0);
    if (home_)
        home_->SelectStage(false, -1);
    OpenLayouts();
}

bool GHomeFacilityRequestList::RequestCleared(int i) const
{
    int cleared = 0;
    // The range is tested before Request(i), which indexes the vector without a check.
    return home_ && i >= 0 && i < RequestCount() &&
           home_->GetVariable(StageFlagName("clear", Request(i).Number()).c_str(), &cleared) && cleared > 0;
}

void GHomeFacilityRequestList::ShowDetail(int entry)
{
    // The entry must be a valid index. The text is copied from inside the record up to its zero
    // byte, so the string kept here does not depend on the record afterwards.
    panelDescription_ = reinterpret_cast<const char*>(&Request(entry).bytes[kMissionDescription]);
    if (UIBaseObject* o = FindPageObject(detail_, kPanelDescription))
        o->SetText(panelDescription_.c_str());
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
    UIBaseObject* picture = FindPageObject(detail_, kPanelPicture);
    if (UIDrawDevice* dev = GetUIDrawDevice(); dev && picture) {
        CDrawSurface* texture = nullptr;
        // When loading fails the old picture stays. A texture the object refuses is released here,
        // as nothing else holds it.
        if (dev->LoadTexture(path, &texture, 1, 0, 0) && texture && !picture->ReplaceTexture(texture, true))
            dev->ReleaseTexture(texture);
    }
    // The record's position counts from the map's origin: a stored 100, 50 puts the picture at
    // 226, 118.
    pictureX_ = RecordWord(r, kPictureX) + kOriginX;
    pictureY_ = RecordWord(r, kPictureY) + kOriginY;
    if (picture)
        picture->SetPos(float(pictureX_), float(pictureY_), true);
    panelTitle_ = r.Title();
    if (UIBaseObject* o = FindPageObject(detail_, kPanelTitle))
        o->SetText(panelTitle_.c_str());
    // Comes after SetPos, because the line's end is taken from the picture's place on the screen.
    DrawLinkLine(picture);
}

void GHomeFacilityRequestList::DrawLinkLine(UIBaseObject* picture)
{
    // Cleared first, so that both early returns below leave the line reported as not shown.
    linkShown_ = false;
    if (!picture)
        return;
    UIListObject* list = PageList(list_);
    // Row cells count from the top visible row, the cursor from the first entry: cursor 12 with
    // scroll row 10 is cell 2. While linkLine_ is off no mark is looked up, which leads to the
    // branch that switches the line off.
    UIBaseObject* mark =
        list && linkLine_ ? FindRowObject(list->GetRowCell(Cursor() - list->GetScrollRow()), kStageRowLink) : nullptr;
    if (!mark) {
        picture->SetLine(false, 0, 0, 0, 0, 0);
        return;
    }
    SetUITreeVisible(mark, true, true);
    // From the middle of the cursor row's mark to the area picture's corner.
    const UIPoint from = UIListObject::ScreenPos(mark);
    const UIPoint to = UIListObject::ScreenPos(picture);
    linkFrom_ = {from.x + kLinkMarkHalf, from.y + kLinkMarkHalf};
    linkTo_ = {to.x + kLinkOffset, to.y + kLinkOffset};
    picture->SetLine(true, linkFrom_.x, linkFrom_.y, linkTo_.x, linkTo_.y, kLinkColour);
    linkShown_ = true;
}

void GHomeFacilityRequestList::OnGoingBack()
{
    // The flag must be off before the call: DrawLinkLine then finds no mark and removes the line
    // from the picture.
    linkLine_ = false;
    DrawLinkLine(FindPageObject(detail_, kPanelPicture));
}

void GHomeFacilityRequestList::OnChosen(int entry)
{
    model::SetMissionTitle(Request(entry).Title());
}

bool GHomeFacilityRequestList::CanGoBack() const
{
    return home_ && home_->TutorialStatus() != 3;
}

void GHomeFacilityRequestList::OnOpened()
{
    // Refreshes before this point drew no line, so the panel is refreshed again once the flag is
    // set.
    linkLine_ = true;
    RefreshPanel();
}

void GHomeFacilityRequestList::Close()
{
    GHomeStageList::Close();
    requests_.clear();
    linkLine_ = linkShown_ = false;
}

} // namespace ov::home
