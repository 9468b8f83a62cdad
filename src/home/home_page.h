// The pages of the home base. A page is not a window: the home screen owns
// the current one, opens it once, asks it every frame whether it finished
// (then deletes it) and otherwise updates it. A page ends itself: it closes
// its layouts and, when their closing ends, gives the main menu back to the
// screen and reports finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }
namespace ov::ui { class UIListObject; }

namespace ov::home {

class GMainWinHome;
class GDatabase;

class GHomeBase
{
public:
    explicit GHomeBase(GMainWinHome* home) : home_(home) {}
    virtual ~GHomeBase() = default;
    GHomeBase(const GHomeBase&) = delete;
    GHomeBase& operator=(const GHomeBase&) = delete;

    virtual void Open() {}
    virtual void Close() {}
    virtual void Suspend() {}
    // The catalogue page: run once when the home screen is made.
    virtual void Prepare() {}
    virtual bool IsFinished() { return true; }
    virtual bool IsActive() { return true; }
    virtual void Update(uint32_t time) { (void)time; }
    bool GetStateFlag() const { return ready_ != 0; }
    virtual void OnPCFooterCallback(int menu, int ret, int action, int p0, int p1)
    {
        (void)menu, (void)ret, (void)action, (void)p0, (void)p1;
    }

protected:
    GMainWinHome* home_;
    uint8_t ready_ = 0;
};

// The laboratory's weapon catalogue. Made with the home screen and kept; each
// opening hands the catalogue every weapon type of the tables and shows it,
// and the page runs the catalogue's frame step until the catalogue has
// closed, then gives the menu back.
class GHomeLaboDatabase : public GHomeBase
{
public:
    explicit GHomeLaboDatabase(GMainWinHome* home);
    ~GHomeLaboDatabase() override;
    void Prepare() override;
    void Open() override;
    void Close() override;
    bool IsActive() override { return active_; }
    bool IsFinished() override { return finished_; }
    void Update(uint32_t time) override;
    bool IsPrepared() const { return catalogue_ != nullptr; }
    int OpenCount() const { return opens_; }
    GDatabase* Catalogue() const { return catalogue_.get(); }

private:
    std::unique_ptr<GDatabase> catalogue_;
    bool active_ = false;
    bool finished_ = false;
    // The catalogue opened (it does not with no weapon to list).
    bool shown_ = false;
    int opens_ = 0;
};

// --- Shared by the list pages ---

// Names wider than this (at size 24) slide; the slide's phases in frames.
inline constexpr float kMarqueeWidth = 216.0f;
inline constexpr int kMarqueeRest = 30, kMarqueeMoveEnd = 260, kMarqueeCycle = 300;
// One frame of a name's slide: how far left of its base a name of `width`
// pixels stands at this frame of the counter, which then moves on (past 300
// it starts again at 0). It rests for frames 0-29, moves (width + 30) x
// (counter - 30) / 230 to the left up to frame 260 and rests there until
// frame 300. A name at most 216 wide stays at its base.
float MarqueeStep(int& counter, float width);

// The text width of a row's name at the list's size.
float RowTextWidth(const char* sjisText);

// Opens, resumes and lets a layout take input (animation state 0).
void OpenPageLayout(ov::ui::UIPlayer* layout);
// Starts a layout's closing animation with its input locked; false without
// a layout (nothing will report the end of a closing then).
bool ClosePageLayout(ov::ui::UIPlayer* layout);
// The named object of a layout (first match), or null.
ov::ui::UIBaseObject* FindPageObject(ov::ui::UIPlayer* layout, const char* name);
// The named object under a list row, or null.
ov::ui::UIBaseObject* FindRowObject(ov::ui::UIBaseObject* row, const char* name);
// The first list of a layout, or null.
ov::ui::UIListObject* PageList(ov::ui::UIPlayer* layout);
// "m%03d_<kind>_flag" of a stage: kind "select" or "clear".
std::string StageFlagName(const char* kind, int stage);

// The list layout the mission and training pages share, its layer, and its
// rows' objects: the title and the cleared mark.
inline constexpr const char* kStageListFile = "UI/110_KYOTEN_S_MENU.MNU";
inline constexpr int kStageListLayer = 11, kStageDetailLayer = 10;
inline constexpr const char* kStageRowTitle = "KYOTEN_M_SCEN_TXT";
// The picture a row's title is clipped to while it slides.
inline constexpr const char* kStageRowTitleMask = "KYOTEN_M_SCEN_MASK";
inline constexpr const char* kStageRowCleared = "KYOTEN_M_SCEN_CLEAR";
// The mark right of a row where the request page's link line starts.
inline constexpr const char* kStageRowLink = "KYOTEN_S_MENU_LINK";

} // namespace ov::home
