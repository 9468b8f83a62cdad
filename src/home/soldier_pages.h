// The barracks and medical pages of the home base: hiring candidates for
// money, dismissing characters, the roster (only shown) and the medical
// facility where injured characters start and stop their treatment. All four
// show a character list beside a detail panel in a window frame; the three
// that act open a check dialog for the chosen character.
//
// Corps operations under their landed names: a character is dismissed by
// `MyCorpsInfo_t::ReleaseCharacter` (in use cleared, every unit it crewed
// loses it), a treatment is set by `SetCharacterTreatment`, the patients are
// counted by `CountTreatedCharacters`; a character's portrait number is its
// `specialNumber` word and its hiring cost the 16-bit `hiringCost` word, both from
// the character table.
#pragma once

#include "home/home_page.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::model {
class KVORDocument;
struct CharacterRecord;
struct MyCorpsInfo_t;
} // namespace ov::model

namespace ov::home {

// Texts of the message table the pages show.
enum SoldierPageText : uint32_t
{
    SOLDIER_TEXT_HEALTHY = 0xEFCBA64Au,
    SOLDIER_TEXT_BADLY_INJURED = 0x76C2F7F0u,
    SOLDIER_TEXT_HIRE_QUESTION = 0x9B9A81F0u,
    SOLDIER_TEXT_START_TREATMENT = 0xAA686F8Bu,
    SOLDIER_TEXT_STOP_TREATMENT = 0x2D6FD6BCu,
};

// What the detail panel and the check dialog show of a character.
struct CharacterView
{
    int number = -1;
    int portrait = 0; // 0: no picture
    int cost = 0;
    std::string name;
    std::string unit; // the unit it crews, "" none
    bool skill = false;
    std::string skillName, skillText;
    float aptitude[3] = {}; // parameters 2, 4 and 5 at value x 0.01
    float experience = 0;   // level progress
    float condition = 0;    // injury / 100
    uint32_t status = SOLDIER_TEXT_HEALTHY;
    int level = 0;
};
CharacterView MakeCharacterView(model::KVORDocument& doc, const model::CharacterRecord& c, bool hiring);

int CharacterPortrait(const model::CharacterRecord& c);
int CharacterHiringCost(const model::CharacterRecord& c);
// Beds of the medical facility at its level (rule option 70 read raw).
int MedicalBeds(model::KVORDocument& doc);
// Turns of treatment a patient still needs: the facility's amount shared by
// the patients (rounded up), the injury divided by that share (rounded up),
// both in floating point. -1 (nothing shown) without patients or when the
// share is 0.
int TreatmentTurnsLeft(float amount, int patients, int injury);
int TreatmentTurnsLeft(model::KVORDocument& doc, const model::CharacterRecord& c);
// The refusals of the three actions; true when the action may go ahead.
bool CanHire(model::KVORDocument& doc, const model::CharacterRecord& c);
bool CanDismiss(const model::MyCorpsInfo_t& corps);
bool CanChangeTreatment(model::KVORDocument& doc, const model::CharacterRecord& c);

class GHomeSoldierPage : public GHomeBase
{
public:
    enum Kind
    {
        HIRE,
        DISMISS,
        ROSTER,
        MEDICAL,
    };
    ~GHomeSoldierPage() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_ != 0; }

    // The layouts' events: the main layout's (8 opened, 9 closed), the
    // list's (1 cursor moved, 2 decided, 4 back) and the check dialog's key
    // event (11, with the keys: 0x4 decide, 0x2 cancel).
    void OnMainLayoutEvent(int event);
    void OnListEvent(int event, int index);
    void OnCheckEvent(int event, uint32_t keys);

    // Puts the list cursor on character i (scrolling as needed).
    void SelectRow(int i);

    Kind PageKind() const { return kind_; }
    int Count() const { return int(characters_.size()); }
    model::CharacterRecord* At(int i) const;
    int Cursor() const;
    bool CheckOpen() const { return checkOpen_; }
    bool Closing() const { return closing_; }
    // What the detail and the check show now (number -1: nothing; the
    // skill text as cut for the panel).
    const CharacterView& Detail() const { return detail_; }
    const CharacterView& Check() const { return check_; }
    // The check's action text (medical page).
    uint32_t CheckAction() const { return checkAction_; }
    // The medical rows' remaining treatment turns, -1 hidden.
    int RowTurns(int i) const;
    // The main layout and the check dialog's (null on the roster page).
    ov::ui::UIPlayer* MainLayout() const { return main_; }
    ov::ui::UIPlayer* CheckLayout() const { return check_layout_; }

protected:
    GHomeSoldierPage(GMainWinHome* home, Kind kind);

private:
    void BuildUI();
    void FillList();
    void ShowList();
    void ShowDetail();
    void ShowView(ov::ui::UIPlayer* layout, const CharacterView& v, bool skillTextsReset);
    void ShowCheck();
    void CloseCheck();
    void ClosePage();
    // The page's action on the chosen character; false when refused.
    bool Act(model::CharacterRecord& c);
    static void MainLayoutCallback(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void CheckLayoutCallback(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void ListCallback(int event, int a, int b, void* data);

    Kind kind_;
    ov::ui::UIPlayer* main_ = nullptr;
    ov::ui::UIPlayer* frame_ = nullptr;
    ov::ui::UIPlayer* check_layout_ = nullptr;
    std::vector<model::CharacterRecord*> characters_;
    CharacterView detail_, check_;
    uint32_t checkAction_ = 0;
    int cursor_ = 0;
    int chosen_ = -1;
    bool checkOpen_ = false;
    bool closing_ = false;
    uint8_t finished_ = 0;
};

// The skill description as the detail panel (check false) or the check
// dialog (check true) of a page shows it: cut into lines of
// kSkillTextLineChars characters, of which the first SkillTextLines show.
// Hiring keeps 24 lines in its panel and 11 in its check, dismissal 13 and
// 11, the roster 24 and the medical page 13; a check that shows no skill
// (the roster has none, the medical check none of its own) gives 0.
inline constexpr int kSkillTextLineChars = 22;
int SkillTextLines(GHomeSoldierPage::Kind kind, bool check);

class GHomeSoldierEmployment : public GHomeSoldierPage
{
public:
    explicit GHomeSoldierEmployment(GMainWinHome* home);
    ~GHomeSoldierEmployment() override;
};

class GHomeSoldierDismissal : public GHomeSoldierPage
{
public:
    explicit GHomeSoldierDismissal(GMainWinHome* home) : GHomeSoldierPage(home, DISMISS) {}
};

class GHomeSoldierList : public GHomeSoldierPage
{
public:
    explicit GHomeSoldierList(GMainWinHome* home) : GHomeSoldierPage(home, ROSTER) {}
};

class GHomeSoldierMedical : public GHomeSoldierPage
{
public:
    explicit GHomeSoldierMedical(GMainWinHome* home) : GHomeSoldierPage(home, MEDICAL) {}
};

} // namespace ov::home
