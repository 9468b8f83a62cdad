/*
 * Fills the shared stage list with training records and shows the details of the one under the
 * cursor. BuildUI makes the layouts, collects the entries, fills the rows and only then opens the
 * page; cursor moves afterwards reach ShowDetail through the base class's RefreshRows. ShowDetail
 * reads and parses the training's map file each time, takes the side count, size and mini-map from
 * it, and takes the texts from the record.
 */
#include "home/training_list.h"

#include "engine/core/data_file.h"
#include "engine/gfx/draw_device.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_file.h"
#include "model/map_file_reader.h"
#include "model/map_loader.h"
#include "script/voice_play.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::home {

namespace {

constexpr const char* kDetailFile = "UI/120_KYOTEN_R_KUNREN.MNU";
constexpr const char* kDetailTitle = "KYOTEN_R_KUNREN_TITLE";
constexpr const char* kDetailValue = "KYOTEN_R_KUNREN_VALUE";
constexpr const char* kDetailMap = "KYOTEN_R_KUNREN_MAP";
constexpr int kDescriptionRows = 8;

// Record fields: the map file name, the description, the value.
constexpr size_t kTrainingMapName = 66, kTrainingDescription = 130, kTrainingValue = 1154;

// Points into the record itself, so the text lives only as long as the record and must end with a
// zero byte.
const char* TrainingText(const model::TrainingInfoRecord& r, size_t at)
{
    return reinterpret_cast<const char*>(&r.bytes[at]);
}

// A record counts as used when any one of its number, its byte 2 or the first byte of its map name
// is not zero.
bool TrainingInUse(const model::TrainingInfoRecord& r)
{
    return r.Number() != 0 || r.bytes[2] != 0 || r.bytes[kTrainingMapName] != 0;
}

void SetTrainingText(UIPlayer* layout, const char* name, const char* text)
{
    if (UIBaseObject* o = FindPageObject(layout, name))
        o->SetText(text);
}

void ShowSideIcons(UIPlayer* layout, int shown)
{
    // All eight icons are set each time, because the training shown before may have had more
    // sides: with shown 3, icons 0-2 appear and 3-7 are hidden.
    for (int i = 0; i < 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "KYOTEN_R_KUNREN_SIDE%d", i);
        if (UIBaseObject* o = FindPageObject(layout, name))
            SetUITreeVisible(o, i < shown, true);
    }
}

} // namespace

GHomeFacilityTrainingList::~GHomeFacilityTrainingList()
{
    // Inside a destructor this call resolves to this class's Close, so the layouts, entries and
    // lines are released even if the page was not closed before.
    Close();
}

void GHomeFacilityTrainingList::Open()
{
    BuildUI();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_FACILITY, 1).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_KUNREN");
        // The story's training bonuses go to the battle rules.
        int endurance = 0, hit = 0;
        // The zeros above serve as the bonus when a variable is not filled in.
        home_->GetVariable("TRAINING_ADD_ENDURANCE", &endurance);
        home_->GetVariable("TRAINING_ADD_HIT", &hit);
        if (model::KVORDocument* doc = model::GetGameDocument())
            doc->turn().phase().SetTrainingBonus(endurance, hit);
    }
}

void GHomeFacilityTrainingList::BuildUI()
{
    MakeLayouts(kDetailFile, false);
    model::KVORDocument* doc = model::GetGameDocument();
    if (doc && home_) {
        // Bounded by both the page's limit and the table's count, so a shorter table is not read
        // past its end.
        const int n = std::min(kTrainingCount, doc->tables().getTrainingInfoCount());
        for (int i = 0; i < n; ++i) {
            const model::TrainingInfoRecord& r = doc->tables().getTrainingInfo(i);
            // The first unused record ends the scan, while a locked training or one without a map
            // file is only skipped. A gap in the table therefore hides all records after it.
            if (!TrainingInUse(r))
                break;
            int flag = 0;
            if (!home_->GetVariable(StageFlagName("select", r.Number()).c_str(), &flag))
                continue;
            const std::string map = std::string("/MAP/") + TrainingText(r, kTrainingMapName);
            if (GetDataFileSize(map.c_str()) <= 0)
                continue;
            // The entry refers to the record by address and Entry reads through it, so the
            // document's table must stay in place while the page is open.
            entries_.Add(&r);
        }
    }
    // Rows and detail are filled before OpenLayouts, so the page opens with its content in place.
    RefreshRows();
    // Drops any earlier stage selection; a stage is handed over only by a choice in the list.
    if (home_)
        home_->SelectStage(false, -1);
    if (doc)
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), 5);
    OpenLayouts();
}

void GHomeFacilityTrainingList::ShowDetail(int entry)
{
    const model::TrainingInfoRecord& r = Entry(entry);
    const char* mapName = TrainingText(r, kTrainingMapName);
    model::MapFileReader file;
    model::MapFile map;
    // The parse runs only when the file opened; a failure of either step leads to the error texts
    // below.
    const bool read = file.Open((std::string("Map/") + mapName).c_str()) &&
                      model::ParseMapFile(file.Bytes().data(), file.Bytes().size(), model::MapForm::File, map,
                                          nullptr);
    // Emptied before both branches, so the lines of the previous training cannot remain.
    FreeStringList(&lines_);
    if (!read) {
        detailTitle_ = "File read error!!";
        detailValue_ = "0";
        lines_.push_back("error file:" + std::string(mapName));
        // Zero sides makes ShowSideIcons hide every icon.
        sides_ = mapWidth_ = mapHeight_ = 0;
    } else {
        mapWidth_ = map.Width();
        mapHeight_ = map.Height();
        sides_ = 0;
        // Counts the sides in play from the first one up to the first that is not: if sides 0 and
        // 1 play and side 2 does not, the result is 2 whatever follows. The limit of 8 matches the
        // number of icons.
        while (sides_ < map.sideCount && sides_ < 8 && map.sides[size_t(sides_)].InPlay())
            ++sides_;
        detailTitle_ = r.Title();
        detailValue_ = TrainingText(r, kTrainingValue);
        WrapTextToLines(&lines_, TrainingText(r, kTrainingDescription), kDescriptionChars);
        ShowMiniMap(&map);
    }
    ShowSideIcons(detail_, sides_);
    SetTrainingText(detail_, kDetailTitle, detailTitle_.c_str());
    SetTrainingText(detail_, kDetailValue, detailValue_.c_str());
    // Every row is written, so a short text clears what a longer one left: 3 lines empty rows 3-7,
    // and of 10 lines the last two are not shown.
    for (int i = 0; i < kDescriptionRows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "KYOTEN_R_KUNREN_DESC%d", i);
        SetTrainingText(detail_, name, i < int(lines_.size()) ? lines_[size_t(i)].c_str() : "");
    }
}

// One pixel per hex, coloured by its land, on the detail's map object.
void GHomeFacilityTrainingList::ShowMiniMap(const void* mapFile)
{
    // The header declares a plain pointer, so nothing checks the type: the caller must pass a
    // model::MapFile.
    const auto& map = *static_cast<const model::MapFile*>(mapFile);
    UIBaseObject* picture = FindPageObject(detail_, kDetailMap);
    model::KVORDocument* doc = model::GetGameDocument();
    if (!picture || !doc || !g_pDrawDevice)
        return;
    model::MapPreview preview;
    // The preview holds bare pointers into this copy and into the hex buffer below, so both must
    // live until BuildPreviewMiniMap returns.
    model::MapHeader header = map.header;
    preview.header = header.bytes.data();
    // The preview wants the hexes as one block, hex k starting at k * kMapHexSize.
    std::vector<uint8_t> hexes(map.hexes.size() * model::kMapHexSize);
    for (size_t k = 0; k < map.hexes.size(); ++k)
        std::memcpy(hexes.data() + k * model::kMapHexSize, map.hexes[k].bytes.data(), model::kMapHexSize);
    preview.hexes = hexes.data();
    std::vector<uint8_t> image;
    model::MapDataLoader().BuildPreviewMiniMap(*doc, preview, image);
    CDrawSurface* texture = nullptr;
    if (image.empty() ||
        !g_pDrawDevice->LoadTextureMemory("training_minimap.bmp", image.data(), int(image.size()), &texture, 0) ||
        !texture)
        return;
    // If the picture does not take the texture, it is still ours and must be released here or it
    // would leak.
    if (!picture->ReplaceTexture(texture, true))
        if (UIDrawDevice* dev = GetUIDrawDevice())
            dev->ReleaseTexture(texture);
}

void GHomeFacilityTrainingList::Close()
{
    // The base class goes first: it clears home_, which stops list events and frame steps from
    // reading the entries freed next.
    GHomeStageList::Close();
    entries_.Free();
    FreeStringList(&lines_);
}

} // namespace ov::home
