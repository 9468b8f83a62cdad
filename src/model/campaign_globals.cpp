/*
 * Keeps the single process-wide instances of the campaign state. Most are handed out as references
 * that callers change in place, without locking; the tutorial mode goes through a setter and a
 * getter.
 */
#include "model/campaign_globals.h"

namespace ov::model {

CampaignRecord& GetCampaignRecord()
{
    // Allocated once and not deleted, so the reference stays valid even while other statics are
    // destroyed at exit.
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
    // Returning the old value lets a caller restore it later.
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

} // namespace ov::model
