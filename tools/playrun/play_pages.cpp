// What playrun knows of the home base: the pages `until page NAME` waits
// for and the subjects of `print NAME`. A page adds its name to each table
// with one entry (its function beside it).
#include "play_script.h"

#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/request_list.h"
#include "home/training_list.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/home_entry.h"

#include <cstring>

namespace {

using ov::home::GMainWinHome;

// A record's title field (Shift-JIS, zero-ended within the record) in UTF-8.
template <class Record> std::string RecordTitle(const Record& r)
{
    const char* t = r.Title();
    return PlayUtf8(std::string(t, strnlen(t, sizeof(r.bytes) - 2)));
}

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
    for (const ov::home::PanelValue& v : ov::home::HomePanelValues(*doc))
        run.Print("panel " + v.name + " " + PlayUtf8(v.text));
}

// The rows of the page shown and its detail.
void PrintPage(PlayRun& run, const std::vector<std::string>&)
{
    GMainWinHome* home = PlayRun::Home();
    if (auto* r = home ? CurrentPage<ov::home::GHomeFacilityRequestList>(*home) : nullptr) {
        for (int i = 0; i < r->RequestCount(); ++i)
            run.Print("row " + std::to_string(r->Request(i).Number()) + " " + RecordTitle(r->Request(i)) +
                      (r->RequestCleared(i) ? " cleared" : ""));
        run.Print("cursor " + std::to_string(r->Cursor()));
        run.Print("title " + PlayUtf8(r->PanelTitle()));
        run.Print("description " + PlayUtf8(r->PanelDescription()));
        run.Print("picture " + std::to_string(r->PictureX()) + " " + std::to_string(r->PictureY()));
        return;
    }
    if (auto* t = home ? CurrentPage<ov::home::GHomeFacilityTrainingList>(*home) : nullptr) {
        for (int i = 0; i < t->EntryCount(); ++i)
            run.Print("row " + std::to_string(t->Entry(i).Number()) + " " + RecordTitle(t->Entry(i)));
        run.Print("cursor " + std::to_string(t->Cursor()));
        run.Print("title " + PlayUtf8(t->DetailTitle()));
        run.Print("value " + PlayUtf8(t->DetailValue()));
        for (size_t i = 0; i < t->DetailLines().size(); ++i)
            run.Print("line " + PlayUtf8(t->DetailLines()[i]));
        run.Print("sides " + std::to_string(t->SidesInPlay()));
        run.Print("minimap " + std::to_string(t->MiniMapWidth()) + " " + std::to_string(t->MiniMapHeight()));
        return;
    }
    run.Print("page none");
}

// The mission title: its byte count and text.
void PrintTitle(PlayRun& run, const std::vector<std::string>&)
{
    const char* t = ov::model::GetMissionTitle();
    const size_t bytes = strnlen(t, ov::model::kMissionTitleSize);
    run.Print("title " + std::to_string(bytes) + " " + PlayUtf8(std::string(t, bytes)));
}

// The campaign's variables by name ("none" for a name it does not hold).
void PrintVars(PlayRun& run, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        int v = 0;
        run.Print("var " + name + " " +
                  (ov::model::GetGameVariable(name.c_str(), v) ? std::to_string(v) : std::string("none")));
    }
}

} // namespace

const std::vector<PlayPage>& PlayPages()
{
    static const std::vector<PlayPage> pages{
        {"request", RequestPageShown},
        {"training", TrainingPageShown},
    };
    return pages;
}

const std::vector<PlayPrint>& PlayPrints()
{
    static const std::vector<PlayPrint> prints{
        {"corps", PrintCorps}, {"panel", PrintPanel}, {"page", PrintPage},
        {"title", PrintTitle}, {"vars", PrintVars},
    };
    return prints;
}
