// What playrun knows of the home base: the pages `until page NAME` waits
// for and the subjects of `print NAME`. A page adds its name to each table
// with one entry (its function beside it).
#include "play_script.h"

#include "engine/ui/text_object.h"
#include "engine/ui/ui_player_mgr.h"
#include "app/config_window.h"
#include "app/save_load_window.h"
#include "home/facility_officer.h"
#include "home/facility_renovation.h"
#include "home/hangar_buy.h"
#include "home/hangar_sell.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/organise_page.h"
#include "home/request_list.h"
#include "home/research_page.h"
#include "home/soldier_pages.h"
#include "home/training_list.h"
#include "home/weapon_catalogue.h"
#include "home/weapon_research.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_lock.h"
#include "model/document_parts.h"
#include "model/troop_record.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/home_entry.h"

#include <cstring>
#include <typeinfo>

using namespace ov::ui;

namespace {

using ov::home::GMainWinHome;

// A record's title field (Shift-JIS, zero-ended within the record) in UTF-8.
template <class Record> std::string RecordTitle(const Record& r)
{
    const char* t = r.Title();
    // The length stops at the first zero byte or at the record size less 2, whichever comes first,
    // so a title without a zero byte does not run on.
    return PlayUtf8(std::string(t, strnlen(t, sizeof(r.bytes) - 2)));
}

// Null both when no page is shown and when the page is of another class, so callers need one test.
// An object of a class derived from Page passes too; ShowsExactly is there for the cases where
// that is wrong.
template <class Page> Page* CurrentPage(GMainWinHome& home)
{
    return dynamic_cast<Page*>(home.CurrentPage());
}

bool RequestPageShown(GMainWinHome& home)
{
    return CurrentPage<ov::home::GHomeFacilityRequestList>(home) != nullptr;
}

bool TrainingPageShown(GMainWinHome& home)
{
    return CurrentPage<ov::home::GHomeFacilityTrainingList>(home) != nullptr;
}

// Fetches the document for the print functions. Without one it prints "corps none", whatever
// subject was asked for, and returns null; callers must then stop without using the result.
ov::model::KVORDocument* Doc(PlayRun& run)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        run.Print("corps none");
    return doc;
}

// funds, the adjutants (current, next) and each member in use.
void PrintCorps(PlayRun& run, const std::vector<std::string>&)
{
    ov::model::KVORDocument* doc = Doc(run);
    if (!doc)
        return;
    const ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    run.Print("funds " + std::to_string(corps.funds));
    run.Print("adjutant " + std::to_string(ov::home::GetAdjutantNumber(corps, 0)) + " " +
              std::to_string(ov::home::GetAdjutantNumber(corps, 1)));
    // The number printed is the slot index, so free slots leave gaps: with slots 0 and 2 in use
    // the lines read "member 0" and "member 2".
    for (size_t n = 0; n < corps.characters.size(); ++n) {
        const ov::model::CharacterRecord& m = corps.characters[n];
        if (m.useByte != 0)
            run.Print("member " + std::to_string(n) + " " + std::to_string(m.conditionValue) + " " +
                      std::to_string(m.treatment));
    }
}

// The home's figures panel as it would show now.
void PrintPanel(PlayRun& run, const std::vector<std::string>&)
{
    ov::model::KVORDocument* doc = Doc(run);
    if (!doc)
        return;
    // The values are asked for with the document alone; no open home base or page is needed for
    // this print.
    for (const ov::home::PanelValue& v : ov::home::HomePanelValues(*doc))
        run.Print("panel " + v.name + " " + PlayUtf8(v.text));
}

// The rows of the page shown ("row STAGE TITLE [cleared]") and its detail
// ("page NAME VALUE…"); "page none" without a page.
void PrintPage(PlayRun& run, const std::vector<std::string>&)
{
    GMainWinHome* home = PlayRun::Home();
    // The home is tested before the cast because CurrentPage takes a reference. The two page
    // classes are tried in turn, and a match prints its lines and returns.
    if (auto* r = home ? CurrentPage<ov::home::GHomeFacilityRequestList>(*home) : nullptr) {
        for (int i = 0; i < r->RequestCount(); ++i)
            run.Print("row " + std::to_string(r->Request(i).Number()) + " " + RecordTitle(r->Request(i)) +
                      (r->RequestCleared(i) ? " cleared" : ""));
        run.Print("page cursor " + std::to_string(r->Cursor()));
        run.Print("page title " + PlayUtf8(r->PanelTitle()));
        run.Print("page description " + PlayUtf8(r->PanelDescription()));
        run.Print("page picture " + std::to_string(r->PictureX()) + " " + std::to_string(r->PictureY()));
        return;
    }
    // Same order as for requests: the rows first, then the cursor and the detail. The detail text
    // may have several lines, and each is printed as its own "page line".
    if (auto* t = home ? CurrentPage<ov::home::GHomeFacilityTrainingList>(*home) : nullptr) {
        for (int i = 0; i < t->EntryCount(); ++i)
            run.Print("row " + std::to_string(t->Entry(i).Number()) + " " + RecordTitle(t->Entry(i)));
        run.Print("page cursor " + std::to_string(t->Cursor()));
        run.Print("page title " + PlayUtf8(t->DetailTitle()));
        run.Print("page value " + PlayUtf8(t->DetailValue()));
        for (size_t i = 0; i < t->DetailLines().size(); ++i)
            run.Print("page line " + PlayUtf8(t->DetailLines()[i]));
        run.Print("page sides " + std::to_string(t->SidesInPlay()));
        run.Print("page minimap " + std::to_string(t->MiniMapWidth()) + " " + std::to_string(t->MiniMapHeight()));
        return;
    }
    // Reached without a home, without a page, and also with a page of any other class, such as the
    // hiring page.
    run.Print("page none");
}

// The mission title: its byte count and text.
void PrintTitle(PlayRun& run, const std::vector<std::string>&)
{
    const char* t = ov::model::GetMissionTitle();
    // The count is of the stored bytes, before PlayUtf8 converts them, so it can differ from the
    // length of the printed text: two kana are 4 bytes in Shift-JIS but 6 in UTF-8. A title
    // without a zero byte stops at kMissionTitleSize.
    const size_t bytes = strnlen(t, ov::model::kMissionTitleSize);
    run.Print("title " + std::to_string(bytes) + " " + PlayUtf8(std::string(t, bytes)));
}

// The campaign's variables by name ("none" for a name it does not hold).
void PrintVars(PlayRun& run, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        int v = 0;
        // The return value decides between number and "none", so a variable that holds 0 prints
        // "0" and stays distinct from an unknown name.
        run.Print("var " + name + " " +
                  (ov::model::GetGameVariable(name.c_str(), v) ? std::to_string(v) : std::string("none")));
    }
}

// The personnel and facility pages by their playrun names and menu commands.
struct HomeCommandPage
{
    // The word a script uses for the page, both to open it and to wait for it.
    const char* name;
    // The menu command that PlayOpenHomePage hands to ExecuteCommand; the two must match the
    // home's own menu numbering.
    int group, item;
    // Tells whether the page is up now; PlayPages passes it on as the test for `until page NAME`.
    bool (*shown)(GMainWinHome& home);
};
// Makes a plain function out of a page class, so that the table below can hold its address.
// Derived classes count as shown.
template <class Page> bool Shows(GMainWinHome& home)
{
    return CurrentPage<Page>(home) != nullptr;
}
// Declared ahead because the table takes their addresses and their bodies come further down.
bool OrganisePageShown(GMainWinHome& home);
bool CataloguePageShown(GMainWinHome& home);
bool ResearchPageShown(GMainWinHome& home);
// The page of that class and not of one derived from it (the maintenance
// page is a sale page in its maintenance mode).
template <class Page> bool ShowsExactly(GMainWinHome& home)
{
    const ov::home::GHomeBase* page = home.CurrentPage();
    // The null test must come first: typeid on a dereferenced null pointer throws. Through a
    // reference to a polymorphic class, typeid gives the class of the actual object, so a
    // maintenance page does not pass for a sale page.
    return page && typeid(*page) == typeid(Page);
}
// Read in two places: PlayOpenHomePage looks up the menu command by name, and PlayPages copies
// name and test. One entry here therefore makes a page both openable and waitable. The request and
// training pages are not listed, so they can be waited for but not opened by name.
const HomeCommandPage kCommandPages[] = {
    {"organise", ov::home::HOME_GROUP_FACILITY, 2, OrganisePageShown},
    {"research", ov::home::HOME_GROUP_LABORATORY, 0, ResearchPageShown},
    {"catalogue", ov::home::HOME_GROUP_LABORATORY, 1, CataloguePageShown},
    {"hire", ov::home::HOME_GROUP_SOLDIERS, 2, Shows<ov::home::GHomeSoldierEmployment>},
    {"dismiss", ov::home::HOME_GROUP_SOLDIERS, 1, Shows<ov::home::GHomeSoldierDismissal>},
    {"roster", ov::home::HOME_GROUP_SOLDIERS, 0, Shows<ov::home::GHomeSoldierList>},
    {"medical", ov::home::HOME_GROUP_SOLDIERS, 3, Shows<ov::home::GHomeSoldierMedical>},
    {"renovate", ov::home::HOME_GROUP_FACILITY, 4, Shows<ov::home::GHomeFacilityRenovation>},
    {"adjutant", ov::home::HOME_GROUP_FACILITY, 3, Shows<ov::home::GHomeFacilityOfficer>},
    {"buy", ov::home::HOME_GROUP_HANGAR, 0, ShowsExactly<ov::home::GHomeHangarBuy>},
    {"sell", ov::home::HOME_GROUP_HANGAR, 1, ShowsExactly<ov::home::GHomeHangarSell>},
    {"maintain", ov::home::HOME_GROUP_HANGAR, 2, ShowsExactly<ov::home::GHomeHangarMaintenance>},
};

// Per character in use: number, hiring cost, injury, treatment.
void PrintCharacters(PlayRun& run, const std::vector<std::string>&)
{
    ov::model::KVORDocument* doc = Doc(run);
    if (!doc)
        return;
    // The number here is the record's own number field, while PrintCorps prints the slot index;
    // the two outputs cannot be matched by that figure alone.
    for (const ov::model::CharacterRecord& m : doc->corps().getCorpsInfo().characters)
        if (m.useByte != 0)
            run.Print("character number=" + std::to_string(m.number) +
                      " cost=" + std::to_string(ov::home::CharacterHiringCost(m)) +
                      " injury=" + std::to_string(m.conditionValue) + " treatment=" + std::to_string(m.treatment));
}

// The nine facility levels (options 63-71), the funds and the adjutant pair.
void PrintFacilities(PlayRun& run, const std::vector<std::string>&)
{
    ov::model::KVORDocument* doc = Doc(run);
    if (!doc)
        return;
    std::string line = "facilities";
    // Both ends are included, which gives the nine levels; all of them go on one line with the
    // funds and the adjutants.
    for (int option = 63; option <= 71; ++option)
        line += " option" + std::to_string(option) + "=" + std::to_string(doc->turn().getRuleOptionRaw(option));
    const ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    line += " funds=" + std::to_string(corps.funds);
    line += " adjutant=" + std::to_string(ov::home::GetAdjutantNumber(corps, 0));
    line += " next=" + std::to_string(ov::home::GetAdjutantNumber(corps, 1));
    run.Print(line);
}

// Bytes as decimal numbers with commas between them: 3, 0, 12 gives "3,0,12", and n = 0 gives an
// empty string. std::to_string takes each byte as a number, where adding it to the string directly
// would append a character.
std::string JoinNumbers(const uint8_t* v, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += (i ? "," : "") + std::to_string(v[i]);
    return out;
}

// Per hangar unit in use, in slot order: key, weapon, armament set, fuel,
// ammunition, the ten member strengths, the crew (character index, -1
// none), the name kind and the name.
void PrintUnits(PlayRun& run, const std::vector<std::string>&)
{
    ov::model::KVORDocument* doc = Doc(run);
    if (!doc)
        return;
    for (const ov::model::CorpsUnitRecord& u : doc->corps().getCorpsInfo().units) {
        if (!u.IsInUse())
            continue;
        // The name may be null, and the line then ends in an empty "name=". Otherwise it is read
        // up to a zero byte or the size of ownName.
        const char* name = u.GetName();
        run.Print("unit key=" + std::to_string(u.key) + " weapon=" + std::to_string(u.weaponNo) +
                  " set=" + std::to_string(u.armamentSet) + " fuel=" + std::to_string(u.fuel) +
                  " ammo=" + JoinNumbers(u.ammo.data(), u.ammo.size()) +
                  " strengths=" + JoinNumbers(u.members.data(), u.members.size()) +
                  " crew=" + std::to_string(u.GetCharacterIndex()) + " namekind=" + std::to_string(u.nameKind) +
                  " name=" + (name ? PlayUtf8(std::string(name, strnlen(name, u.ownName.size()))) : std::string()));
    }
}

// The visible text objects of the shown layouts, layer by layer:
// "text layer=L name=NAME value=TEXT" (line breaks as "\n").
struct TextWalk
{
    // Finished output lines, gathered during the walk and printed by PrintTexts once it is over.
    std::vector<std::string> lines;
};

// Climbs from the object to its topmost parent and stops at the first hidden one, so a text that
// is itself visible but sits in a hidden group counts as not shown.
bool ShownWithParents(UIBaseObject* o)
{
    for (; o; o = o->ParentObject())
        if (!o->IsVisible())
            return false;
    return true;
}

// Callback for ForEachPlayer, called with a layer and its player. The untyped data pointer must be
// the TextWalk that PrintTexts passes, since it is cast back without a check.
void CollectTexts(int layer, UIPlayer* player, void* data)
{
    auto* walk = static_cast<TextWalk*>(data);
    // A layer may come with no player, or with one that is not loaded or not shown; none of these
    // adds a line.
    if (!player || !player->IsLoaded() || !player->IsShown())
        return;
    for (int i = 0; i < player->GetObjectCount(); ++i) {
        // The cast drops every object that is not a text, and the null result is tested before
        // anything is read from it. Empty texts are left out as well.
        auto* text = dynamic_cast<UITextObject*>(player->GetObject(i));
        if (!text || !ShownWithParents(text) || !text->GetText() || !*text->GetText())
            continue;
        std::string value = PlayUtf8(text->GetText());
        // Each line break becomes two characters, a backslash and an n, so one text stays on one
        // output line. Stepping on by 2 passes what was just put in: in "a", break, "b" the break
        // is at 1 and the search goes on at 3, the "b".
        for (size_t at = 0; (at = value.find('\n', at)) != std::string::npos; at += 2)
            value.replace(at, 1, "\\n");
        walk->lines.push_back("text layer=" + std::to_string(layer) + " name=" + text->GetName() + " value=" + value);
    }
}

void PrintTexts(PlayRun& run, const std::vector<std::string>&)
{
    TextWalk walk;
    // Without a player manager nothing is walked and nothing is printed, not even a "none" line.
    if (UIPlayerMgr* m = GetUIPlayerMgr())
        m->ForEachPlayer(CollectTexts, &walk);
    for (const std::string& line : walk.lines)
        run.Print(line);
}

// Asks the home for its laboratory page and whether that is active, rather than testing the
// current page's class as most tests here do.
bool CataloguePageShown(GMainWinHome& home)
{
    return home.LaboPage() && home.LaboPage()->IsActive();
}

bool ResearchPageShown(GMainWinHome& home)
{
    return CurrentPage<ov::home::GHomeLaboResearch>(home) != nullptr;
}

// One filter as a name and its four values, for example "applied=1,0,0,3"; used for both the
// applied and the edited filter so that they can be compared.
std::string FilterTokens(const char* name, const ov::home::CatalogueFilter& f)
{
    return std::string(name) + "=" + std::to_string(f.value[0]) + "," + std::to_string(f.value[1]) + "," +
           std::to_string(f.value[2]) + "," + std::to_string(f.value[3]);
}

// The catalogue: its display list, both filters, the page, whether the
// detail shows, the description's lines and the preview's camera.
void PrintCatalogue(PlayRun& run, const std::vector<std::string>&)
{
    GMainWinHome* home = PlayRun::Home();
    // Null when the home, its laboratory page or the catalogue is absent; all three cases print
    // "catalogue none". Whether the page is active is not asked here, unlike in
    // CataloguePageShown.
    ov::home::GDatabase* db = home && home->LaboPage() ? home->LaboPage()->Catalogue() : nullptr;
    if (!db) {
        run.Print("catalogue none");
        return;
    }
    // The weapon entries' numbers in display order; an empty display list still prints "list=".
    std::string list = "list=";
    for (size_t i = 0; i < db->Display().size(); ++i)
        list += (i ? "," : "") + std::to_string(db->Display()[i]->number);
    run.Print(list);
    // Without a selected entry "selected" is -1, so the token is present in every case.
    run.Print(FilterTokens("applied", db->Applied()) + " " + FilterTokens("edited", db->Edited()) +
              " page=" + std::to_string(db->Page()) + " detail=" + (db->DetailAvailable() ? "1" : "0") +
              " selected=" + std::to_string(db->Selected() ? db->Selected()->number : -1));
    for (const std::string& line : db->DescriptionLines())
        run.Print("line=" + PlayUtf8(line));
    // The distance is cut to a whole number, so a change within the same whole number does not
    // show in the output.
    run.Print("preview=" + std::string(db->HasPreview() ? "1" : "0") +
              " distance=" + std::to_string(int(db->PreviewDistanceNow())) +
              " angle=" + std::to_string(db->PreviewAngle()));
}

// Research: points and level of every weapon type with a development entry.
void PrintResearch(PlayRun& run, const std::vector<std::string>&)
{
    ov::model::KVORDocument* doc = Doc(run);
    if (!doc)
        return;
    for (int i = 0; i < doc->tables().getDevelopCount(); ++i) {
        // The loop runs over table positions, but points and level are looked up by weapon number,
        // so the number must be taken from the entry first.
        const int number = doc->tables().getDevelopAt(i).weaponNo;
        run.Print("research weapon=" + std::to_string(number) +
                  " points=" + std::to_string(doc->getDevelopPoints(number)) +
                  " level=" + std::to_string(ov::home::ResearchStepOf(*doc, number).level));
    }
}

bool OrganisePageShown(GMainWinHome& home)
{
    return CurrentPage<ov::home::GHomeFacilityOrganize>(home) != nullptr;
}

// The organisation page: its mode, class tab, cursors, open dialog, the
// pending set changes (unit key, set, cost; real ones only) with their total,
// and its list's rows (key, weapon, set, crew index, members, name).
void PrintOrganise(PlayRun& run, const std::vector<std::string>&)
{
    GMainWinHome* home = PlayRun::Home();
    auto* page = home ? CurrentPage<ov::home::GHomeFacilityOrganize>(*home) : nullptr;
    // The document is asked for only when the page is shown. With the page but no document, the
    // output is "corps none" from Doc followed by "organise none".
    ov::model::KVORDocument* doc = page ? Doc(run) : nullptr;
    if (!page || !doc) {
        run.Print("organise none");
        return;
    }
    run.Print("organise mode=" + std::to_string(page->Mode()) + " tab=" + std::to_string(page->ClassTab()) +
              " cursor=" + std::to_string(page->Cursor()) + " character=" + std::to_string(page->CharacterCursor()) +
              " check=" + std::to_string(int(page->CheckOpen())) + " menu=" + (page->ModeMenuOpen() ? "1" : "0") +
              " catalogue=" + (page->CatalogueOpen() ? "1" : "0") + " transformed=" +
              (page->ShowTransformed() ? "1" : "0"));
    // An entry is printed only when it has a unit and its set differs from the fitted one: for a
    // unit with set 2, a pending 2 is skipped and a pending 3 is printed with its cost.
    for (const ov::home::PendingSetChange& p : page->Pending())
        if (p.unit && p.set != p.unit->armamentSet)
            run.Print("pending key=" + std::to_string(p.unit->key) + " set=" + std::to_string(p.set) +
                      " cost=" + std::to_string(ov::home::CalcSetChangeCost(*doc, *p.unit, p.set)));
    run.Print("pending changes=" + std::to_string(page->CountPendingSetChanges()) +
              " total=" + std::to_string(page->PendingTotal()));
    // Only the rows of the page's own list, in its order; PrintUnits is the one that goes through
    // all hangar units in use.
    for (const ov::model::CorpsUnitRecord* u : page->Units()) {
        const char* name = u->GetName();
        run.Print("row key=" + std::to_string(u->key) + " weapon=" + std::to_string(u->weaponNo) +
                  " set=" + std::to_string(u->armamentSet) + " crew=" + std::to_string(u->GetCharacterIndex()) +
                  " members=" + std::to_string(u->CountMembers()) +
                  " name=" + (name ? PlayUtf8(std::string(name, strnlen(name, u->ownName.size()))) : std::string()));
    }
}

// The home's own menu with nothing over it; its load list; its options.
bool HomeMenuShown(GMainWinHome& home)
{
    // The state alone is not enough, since a page, the system menu or a message can be open in it.
    // The system menu's delay must be 0 too, so a script waiting for "menu" does not go on before
    // that.
    return home.State() == ov::home::HOME_STATE_MENU && !home.PageOpen() && !home.SystemMenuOpen() &&
           home.SystemMenuDelay() == 0 && !home.MessageOpen();
}

bool LoadListShown(GMainWinHome& home)
{
    // The window is tested for null before it is asked, and a list that is still busy counts as
    // not shown yet, so a waiting script goes on only once it is idle.
    return home.State() == ov::home::HOME_STATE_LOADING && home.SaveLoad() && !home.SaveLoad()->IsBusy();
}

bool OptionsShown(GMainWinHome& home)
{
    // The state can hold while the window is absent or already closed, so both are checked as
    // well.
    return home.State() == ov::home::HOME_STATE_OPTIONS && home.Options() && !home.Options()->IsClosed();
}

bool SystemMenuShown(GMainWinHome& home)
{
    // Independent of the home's state. HomeMenuShown requires this menu to be closed, so "menu"
    // and "system" cannot both hold at one moment.
    return home.SystemMenuOpen();
}

} // namespace

// Opens a page by its playrun name through the same command call for every page: "hire" runs item
// 2 of the soldiers group. The step must have a second word, as words[1] is read without a check.
// A missing home or an unknown name fails the step.
PlayResult PlayOpenHomePage(PlayRun& run, const PlayStep& step, int)
{
    GMainWinHome* home = PlayRun::Home();
    if (!home)
        return run.Fail(step, "the home base is not open");
    for (const HomeCommandPage& p : kCommandPages)
        if (step.words[1] == p.name) {
            home->ExecuteCommand(p.group, p.item, false);
            // Next says only that the command was given; nothing here checks that the page came
            // up. A script that needs it waits with `until page NAME`.
            return PlayResult::Next;
        }
    return run.Fail(step, "no page " + step.words[1]);
}

// The list is built on the first call and kept for the rest of the run, so the returned reference
// stays valid and later calls cost nothing.
const std::vector<PlayPage>& PlayPages()
{
    static const std::vector<PlayPage> pages = [] {
        std::vector<PlayPage> v{
            {"request", RequestPageShown},
            {"training", TrainingPageShown},
            {"catalogue", CataloguePageShown},
            {"research", ResearchPageShown},
        };
        // The pages with a menu command come from the table, so a new entry there needs no second
        // one here.
        for (const HomeCommandPage& p : kCommandPages)
            v.push_back({p.name, p.shown});
        // These four are states of the home itself, without an entry in kCommandPages, so
        // PlayOpenHomePage does not know their names.
        v.push_back({"menu", HomeMenuShown});
        v.push_back({"load", LoadListShown});
        v.push_back({"options", OptionsShown});
        v.push_back({"system", SystemMenuShown});
        return v;
    }();
    return pages;
}

namespace {

// troops: each troop standing on the map, side by side: "troop SIDE WEAPON
// COLUMN ROW MEMBERS STRENGTH" (members left and the sum of their strengths).
void PrintTroops(PlayRun& run, const std::vector<std::string>&)
{
    ov::model::KVORDocument* doc = Doc(run);
    if (!doc)
        return;
    // Held until the function returns, so the counts, the index checks and the records of all
    // sides are read under one hold instead of a new one for each troop.
    ov::model::DocumentHold hold;
    for (int side = 0; side < 8; ++side) {
        if (doc->sides().getSide(side).inPlay == 0)
            continue;
        for (int i = 0; i < doc->sides().getTroopCount(side); ++i) {
            // The index is checked before getTroop is called with it; the record's own checks
            // follow once it is fetched.
            if (!doc->sides().isTroopIndexValid(side, i))
                continue;
            const ov::model::TroopRecord& t = doc->sides().getTroop(side, i);
            // A record can be in use and yet have no place in the list: troops not standing on the
            // map and those without members left are skipped.
            if (!t.IsValid() || !t.IsStandingOnMap() || t.CountMembers() == 0)
                continue;
            // For example "troop 0 103 12 7 3 24": side 0, weapon 103, column 12, row 7, and three
            // members with strengths such as 10, 8 and 6.
            run.Print("troop " + std::to_string(side) + " " + std::to_string(t.weaponNo) + " " +
                      std::to_string(t.col) + " " + std::to_string(t.row) + " " + std::to_string(t.CountMembers()) +
                      " " + std::to_string(t.SumMembers()));
        }
    }
}

} // namespace

// Pairs each subject of `print NAME` with its function. All share one signature, so each is given
// the word list, though only PrintVars reads it. The table stands last because it needs
// PrintTroops defined above it.
const std::vector<PlayPrint>& PlayPrints()
{
    static const std::vector<PlayPrint> prints{
        {"corps", PrintCorps}, {"panel", PrintPanel}, {"page", PrintPage},
        {"title", PrintTitle}, {"vars", PrintVars},
        {"characters", PrintCharacters}, {"facilities", PrintFacilities},
        {"catalogue", PrintCatalogue}, {"research", PrintResearch},
        {"organise", PrintOrganise},
        {"units", PrintUnits}, {"texts", PrintTexts}, {"troops", PrintTroops},
    };
    return prints;
}
