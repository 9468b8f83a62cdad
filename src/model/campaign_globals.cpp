#include "model/campaign_globals.h"

#include <map>
#include <mutex>

namespace ov::model {

CampaignRecord& GetCampaignRecord()
{
    static CampaignRecord* r = new CampaignRecord();
    return *r;
}

MiniGameRecord& GetMiniGameRecord()
{
    static MiniGameRecord* r = new MiniGameRecord();
    return *r;
}

std::string& NextScenarioName()
{
    static std::string* s = new std::string();
    return *s;
}

uint8_t& ScenarioLoadedFlag()
{
    static uint8_t flag = 0;
    return flag;
}

int& HomeMode()
{
    static int mode = 0;
    return mode;
}

namespace {
int g_tutorialMode = 0;
} // namespace

int SetTutorialMode(int value)
{
    int previous = g_tutorialMode;
    g_tutorialMode = value;
    return previous;
}

int GetTutorialMode()
{
    return g_tutorialMode;
}

std::vector<std::string>& NamedPictureTable()
{
    static std::vector<std::string>* t = new std::vector<std::string>();
    return *t;
}

std::vector<std::string>& NamedMusicTable()
{
    static std::vector<std::string>* t = new std::vector<std::string>();
    return *t;
}

CampaignCounters& GetCampaignCounters()
{
    static CampaignCounters* c = new CampaignCounters();
    return *c;
}

namespace {

struct DocumentCampaign
{
    int route = 0;
    int outcome = -1;
};

std::mutex g_lock;
std::map<const KVORDocument*, DocumentCampaign>& Documents()
{
    static std::map<const KVORDocument*, DocumentCampaign>* m =
        new std::map<const KVORDocument*, DocumentCampaign>();
    return *m;
}

DocumentCampaign Get(const KVORDocument* doc)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Documents().find(doc);
    return it == Documents().end() ? DocumentCampaign{} : it->second;
}

} // namespace

int GetDocumentRoute(const KVORDocument* doc)
{
    return Get(doc).route;
}

void SetDocumentRoute(const KVORDocument* doc, int route)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Documents()[doc].route = route;
}

int GetGameOutcome(const KVORDocument* doc)
{
    return Get(doc).outcome;
}

void SetGameOutcome(const KVORDocument* doc, int outcome)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Documents()[doc].outcome = outcome;
}

} // namespace ov::model
