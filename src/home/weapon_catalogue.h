// GDatabase: the weapon catalogue. It lists the weapon types its host hands
// over, sorts them in five orders, filters them by height (altitude layer),
// unit type and one of 25 features, and for the weapon under the cursor gives
// the 66 property flags of its detail panel, its description record and the
// camera of its turning model.
//
// The filter has two copies: the applied one (the list shown) and the edited
// one (the filter window's rows). Stepping an edited value skips every value
// that would leave no weapon; applying a filter that leaves none does nothing.
// The decide key is taken out of the pad record before the catalogue's own
// handlers see it, so a filter is applied only through the footer's accept
// button (ApplyEditedFilter).
//
// The model preview draws into the mesh queue's overlay list (drawn after the
// layouts) with the view and projection in the queue's matrix slots 2 and 3;
// its zoom is the weapon record's last cell (`lastNumber`). The engine actor
// of the model stands in for the battle's unit actor, which lives above the
// home base's area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/text_wrap.h"
#include "model/weapon_desc.h"

namespace ov::app { class CFooterUtil; }
namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }
namespace ov::platform { struct PadRecord; }
namespace ov::gfx { class CVActor; }

namespace ov::model {
class KVORDocument;
struct WeaponInfo_t;
} // namespace ov::model

namespace ov::home {

using ov::model::KVORDocument;
using ov::model::WeaponInfo_t;
using CatalogueList = std::vector<const WeaponInfo_t*>;

enum CatalogueFilterRow
{
    FILTER_SORT = 0,
    FILTER_HEIGHT = 1,
    FILTER_TYPE = 2,
    FILTER_FEATURE = 3,
    FILTER_ROWS = 4,
};
// The largest value of each filter row (0 always means all).
inline constexpr int kFilterLargest[FILTER_ROWS] = {4, 5, 47, 25};
inline constexpr int kSortOrders = 5;

struct CatalogueFilter
{
    std::array<int, FILTER_ROWS> value{};
    bool AllZero() const { return value == std::array<int, FILTER_ROWS>{}; }
    bool operator==(const CatalogueFilter&) const = default;
};

// The text key of a filter row's label at a value ("ID_DB_SORT_02",
// "ID_DB_FILTER_ALL", "ID_DB_FILTER_TYPE_16", ...).
std::string FilterLabelKey(int row, int value);

// The catalogue's orders of a list: 0 as given, 1 name ascending, 2 name
// descending (bytes of the Shift-JIS names), 3 full price ascending, 4 full
// price descending (members x unit value). Passes over adjacent pairs swap a
// pair only when it is out of order, so equal keys keep their order.
CatalogueList SortCatalogue(const CatalogueList& list, int order);
// Feature f (1-25) of the filter's feature row.
bool WeaponHasFeature(const KVORDocument& doc, const WeaponInfo_t& w, int feature);
// Height, type and feature of a filter (the sort plays no part); a height or
// type of 0 means all, so weapons of layer 0 or type 0 pass only then.
bool WeaponMatchesFilter(const KVORDocument& doc, const WeaponInfo_t& w, const CatalogueFilter& filter);

inline constexpr int kPropertyFlags = 66;
inline constexpr int kPropertyIconsShown = 12;
using PropertyFlags = std::array<uint8_t, kPropertyFlags>;
// The icon numbers (flag index + 1) of the first twelve set flags, lowest first.
std::vector<int> ShownPropertyIcons(const PropertyFlags& flags);
// The picture of property icon n (1-66).
inline constexpr const char* kPropertyIconPath = "/UI/ICN/WEP_PROPERTY/ICN_WEP_PROP_%03d.QVA";
// A weapon's property icons in the twelve icon objects of a layout, named by
// cellPattern with their place 0-11 ("KYO_DB_PROP_%d"): all hidden, then
// each set flag, lowest first, shows the next with its picture. The weapon
// catalogue, the purchase page's weapon detail and any other panel of the
// property icons show them so. Returns the icon numbers shown.
std::vector<int> ShowPropertyIcons(ov::ui::UIPlayer* layout, const char* cellPattern, const KVORDocument& doc,
                                   const WeaponInfo_t& w);

// The preview camera's distance for a zoom: 3000 / zoom; a zoom of 0 gives
// 300 (as zoom 10) instead of a division by zero.
float PreviewDistance(int zoom);
struct PreviewCamera
{
    float eye[3];
    float target[3];
};
// The camera circling at `distance` and `angle` (radians), a third of the
// distance above the model; air weapons (layers 1 and 2) are looked at a
// sixth of the distance below their origin.
PreviewCamera PreviewCameraAt(float distance, float angle, int layer);
// The terrain numbers of detail pages 1 (27 cells) and 2 (26 cells).
const std::vector<int>& DetailPageTerrains(int page);

// The battle screen's lists window as the catalogue sees it: its frame
// layout is paused while the filter window is open.
class CatalogueHostWindow
{
public:
    virtual ~CatalogueHostWindow() = default;
    virtual void PauseMainLayout() = 0;
    virtual void ResumeMainLayout() = 0;
};

// The catalogue's layouts and their draw layers.
inline constexpr const char* kCatalogueMainFile = "UI/170_KYO_DATABASE.MNU";
inline constexpr const char* kCatalogueFilterFile = "UI/171_KYO_DATABASEFILTER.MNU";
inline constexpr const char* kCatalogueDescriptionFile = "UI/525_SLG_INF_WIN_WEAPONINF.MNU";
enum CatalogueLayout
{
    CATALOGUE_MAIN = 0,
    CATALOGUE_FILTER = 1,
    CATALOGUE_DESCRIPTION = 2,
};
// Pad bits the catalogue reads.
inline constexpr uint32_t kCatalogueCycle = 0x1, kCatalogueCancel = 0x2, kCatalogueDecide = 0x4,
                          kCatalogueFilterKey = 0x8, kCatalogueLeft = 0x100, kCatalogueRight = 0x400;

class GDatabase
{
public:
    // The document of the weapons' rule options and armaments; the game's
    // document when none is given.
    explicit GDatabase(const KVORDocument* doc = nullptr);
    virtual ~GDatabase();
    GDatabase(const GDatabase&) = delete;
    GDatabase& operator=(const GDatabase&) = delete;

    static PropertyFlags BuildPropertyFlags(const KVORDocument& doc, const WeaponInfo_t& w);

    // The host's list (the records stay the document's).
    void SetWeaponList(const CatalogueList& list) { weapons_ = list; }
    const CatalogueList& WeaponList() const { return weapons_; }
    // Rebuilds the five sorted lists from the weapon list.
    void BuildSortedLists();
    // The display list from the applied filter.
    void ApplyFilter();
    int CountMatches(const CatalogueFilter& filter) const;

    // The filter window: opening copies the applied filter to the edited one.
    void OpenFilterEdit() { edited_ = applied_; }
    // Steps the edited value of a row by -1 or +1, wrapping, and goes on past
    // every value that leaves no weapon under the other three.
    void StepFilterValue(int row, int step);
    void ResetEditedFilter() { edited_ = {}; }
    // The footer's accept: applies the edited filter unless it leaves no
    // weapon; false (nothing changes) then.
    bool ApplyEditedFilter();
    // The list's cancel: both filters back to all.
    void ClearFilters() { applied_ = {}, edited_ = {}; }

    // Detail pages 0-2: (page + step + 3) mod 3.
    void ChangePage(int step);
    int Page() const { return page_; }

    // Reads the weapon's record from DATA/SYS/WEAPONDESC.DAT (an empty
    // record without file or record) and wraps its description into lines
    // of 38 characters; the preview distance follows the weapon's zoom.
    void LoadDescription(const WeaponInfo_t& w);
    const model::WeaponDescRecord& Description() const { return description_; }
    const ov::ui::StringList& DescriptionLines() const { return lines_; }
    float PreviewDistanceNow() const { return previewDistance_; }
    float PreviewAngle() const { return previewAngle_; }
    // One frame of the turning model: the angle moves back by step radians.
    PreviewCamera StepPreview(float step, int layer);

    // --- The screen ---
    // Loads the three layouts (paused, deaf) unless the main one exists.
    void LoadLayouts();
    // Readies an opening: mode 0 for the home base, 1 for the battle screen's
    // lists window (the main layout 5 up, its frame hidden).
    void Prepare(int mode);
    void SetCloseCallback(void (*fn)(void*), void* data) { closeFn_ = fn, closeData_ = data; }
    void SetListsWindow(CatalogueHostWindow* window) { host_ = window; }
    void SetDrawLayer(int layer);
    // Opens the catalogue on its list (nothing with an empty weapon list).
    void Show();
    void Hide();
    // Deletes the layouts, releases the preview; finished, callback forgotten.
    void Close();
    // The frame step: counts the arrow delay down.
    virtual void Update(int argument);
    virtual void OnFooterCallback(int menu, int button, int action, int value0, int value1);
    bool IsFinished() const { return finished_; }

    void HandleMainInput(const ov::platform::PadRecord& pad);
    void HandleFilterInput(const ov::platform::PadRecord& pad);
    void OnMainLayoutEvent(int event);
    void OnListEvent(int event);
    void OnFilterLayoutEvent(int event);
    void OnDescriptionEvent(int event);
    void OpenFilter();
    void CloseFilter();
    void ShowFilterLabels();
    void ShowList();
    void ShowDetail();
    void ResetPage();
    void ShowDescription();
    void ShowDescriptionLines();
    void UpdateNameScroll();
    // The arrow or cursor of a filter row under the pointer: 2i (left arrow),
    // 2i + 1 (right arrow or the row's cursor), -1 none.
    int HitTestFilterArrows(float x, float y) const;

    // The turning model of the description window.
    void CreatePreview(const char* modelPath);
    void ReleasePreview();
    void DrawPreview(float step);

    // For the tests and tools.
    ov::ui::UIPlayer* Layout(int i) const { return layouts_[size_t(i)]; }
    ov::app::CFooterUtil* Footer() const { return footer_; }
    bool DetailAvailable() const { return detailAvailable_; }
    // The display-list entry under the list's cursor, or null.
    const WeaponInfo_t* Selected() const;
    bool DescriptionOpen() const;
    bool HasPreview() const { return preview_ != nullptr; }
    int ArrowDelay() const { return arrowDelay_; }
    int NameScrollCounter() const { return nameScroll_; }
    // The icons the detail panel shows now (icon numbers).
    const std::vector<int>& ShownIcons() const { return shownIcons_; }

    const CatalogueFilter& Applied() const { return applied_; }
    const CatalogueFilter& Edited() const { return edited_; }
    CatalogueFilter& Edited() { return edited_; }
    const CatalogueList& Sorted(int order) const { return sorted_[size_t(order)]; }
    const CatalogueList& Display() const { return display_; }

protected:
    const KVORDocument* doc_;
    CatalogueList weapons_;
    std::array<CatalogueList, kSortOrders> sorted_;
    CatalogueList display_;
    CatalogueFilter applied_, edited_;
    int page_ = 0;
    model::WeaponDescRecord description_;
    ov::ui::StringList lines_;
    float previewAngle_ = 0.0f;
    float previewDistance_ = 300.0f;

private:
    void PauseMain();
    void ResumeMain();
    // The footer paused, deaf and hidden.
    void PutFooterAway();
    void CloseDescription();
    ov::ui::UIBaseObject* Find(int layout, const char* name) const;
    void SetTextOf(ov::ui::UIBaseObject* o, const char* text);
    // The cells of an armament set: fuel, movement, byte 8, ammunition cost.
    void ShowSetCells(int set, const std::array<std::string, 4>& values);

    std::array<ov::ui::UIPlayer*, 3> layouts_{};
    CatalogueHostWindow* host_ = nullptr;
    bool finished_ = false;
    bool detailAvailable_ = false;
    int mode_ = 0;
    int arrowDelay_ = 0;
    int nameScroll_ = 0;
    float nameBase_ = 0.0f, nameBaseY_ = 0.0f;
    void (*closeFn_)(void*) = nullptr;
    void* closeData_ = nullptr;
    ov::app::CFooterUtil* footer_ = nullptr;
    ov::gfx::CVActor* preview_ = nullptr;
    std::vector<int> shownIcons_;
};

} // namespace ov::home
