// The adjutant selection page of the home base: the officers the campaign
// has made available, side by side as portraits, the current adjutant's
// panel and the panel of the officer under the cursor. Choosing another
// officer (after a confirmation) makes it the next adjutant, who takes over
// when the home base is next entered after a battle; choosing the current
// one cancels a pending change.
//
// The adjutant pair is the corps' `stageNumbers` (home_figures.h). The mark
// of the chosen officer compares the officer's key with the next adjutant
// number, the same value the choice stores, so the mark follows the choice
// even where an officer's portrait number differs from its key.
#pragma once

#include "home/home_page.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::model {
class KVORDocument;
struct OfficerRecord;
} // namespace ov::model

namespace ov::home {

// Officer record fields the page reads.
int OfficerKey(const model::OfficerRecord& r);
int OfficerPortrait(const model::OfficerRecord& r);
int OfficerUnlockValue(const model::OfficerRecord& r);
int OfficerUnlockKind(const model::OfficerRecord& r);
std::string OfficerDescription(const model::OfficerRecord& r);
// "/UI/CHARA_OFFICER/OFFICER_%03d.QVA" of a portrait number.
std::string OfficerPortraitPath(int portrait);

// The available officers in table order (up to 50, ending at the first
// record without a name): unlock value 0; or unlock kind not 0 and the
// cleared count ("scenario_clear_count", 0 when missing) at least the
// value; or unlock kind 0 and "m%03d_clear_flag" of the value above 0.
using VariableReader = std::function<bool(const char* name, int* value)>;
std::vector<const model::OfficerRecord*> AvailableOfficers(model::KVORDocument& doc,
                                                           const VariableReader& read);

class GHomeFacilityOfficer : public GHomeBase
{
public:
    explicit GHomeFacilityOfficer(GMainWinHome* home) : GHomeBase(home) {}
    ~GHomeFacilityOfficer() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_ != 0; }

    // The list's events (0 moved, 2 chosen, 4 back), the list layout's (9
    // closed) and the dialog's key event (11: 0x4 accept, 0x2 back).
    void OnListEvent(int event, int index);
    void OnLayoutEvent(int event);
    void OnDialogEvent(int event, uint32_t keys);

    // Puts the list cursor on officer i (scrolling as needed).
    void SelectColumn(int i);

    int Count() const { return int(officers_.size()); }
    const model::OfficerRecord* At(int i) const;
    int Cursor() const;
    bool DialogOpen() const { return dialogOpen_; }
    // The officer shown in the dialog, null when none.
    const model::OfficerRecord* Chosen() const { return chosen_; }
    // Whether officer i carries the mark of the next adjutant.
    bool Marked(int i) const;
    // The key shown in the current adjutant's panel, -1 when it is hidden.
    int CurrentPanelKey() const { return currentKey_; }

private:
    void BuildPage();
    void RefreshRows();
    void ShowPanel(ov::ui::UIPlayer* layout, const char* prefix, const model::OfficerRecord* r);
    static void ListCallback(int event, int a, int b, void* data);
    static void LayoutCallback(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void DialogLayoutCallback(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);

    ov::ui::UIPlayer* list_ = nullptr;
    ov::ui::UIPlayer* dialog_ = nullptr;
    std::vector<const model::OfficerRecord*> officers_;
    const model::OfficerRecord* chosen_ = nullptr;
    int cursor_ = 0;
    int currentKey_ = -1;
    bool dialogOpen_ = false;
    bool closing_ = false;
    uint8_t finished_ = 0;
};

} // namespace ov::home
