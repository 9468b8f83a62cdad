/*
 * Preloads a fixed list of data files on a worker thread and hands them to the main thread through
 * one mutex-guarded flag. StartGameDataLoading clears the flag and starts the worker, which fills
 * the shared cache and sets the flag last. The main thread polls with WatchGameLoading, whose
 * callback must take what it needs before the cache is emptied.
 */
#include "model/startup_loader.h"
#include "engine/core/c_rand.h"

#include "engine/core/data_file.h"
#include "engine/core/named_thread.h"
#include "engine/core/preload_cache.h"
#include "model/data_access.h"
#include "model/game_document.h"

#include <cstdio>
#include <cstring>
#include <mutex>

using namespace ov::core;

namespace ov::model {

namespace {
std::mutex g_loadingLock;
bool g_loadingFinished = false;
constexpr const char* kThreadName = "palvexload";
constexpr size_t kPathCapacity = 260;
} // namespace

std::vector<std::string> GetStartupFileList()
{
    std::vector<std::string> names;
    names.push_back(MakeDataPath("DATA/SLG/LAND.DAT", 1));
    names.push_back(MakeDataPath("DATA/SLG/WARM.DAT", 0));
    names.push_back(MakeDataPath("DATA/SLG/WEAPON.DAT", 1));
    names.push_back("/DATA/SLG/RESEARCH.DAT");
    char buf[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(buf, sizeof buf, "CLASS%d.RUL", i);
        names.push_back(MakeDataPath(buf, 12));
    }
    for (int i = 0; i < 4; ++i) {
        std::snprintf(buf, sizeof buf, "PRODEF%02d.DAT", i);
        names.push_back(MakeDataPath(buf, 13));
    }
    for (int i = 0; i < 20; ++i) {
        std::snprintf(buf, sizeof buf, "PROUSR%02d.DAT", i);
        names.push_back(MakeDataPath(buf, 13));
    }
    for (const char* n :
         {"DATA/SLG/SKILL.DAT", "/CHARA/SOLDIER.DAT", "/CHARA/officer.dat", "/DATA/INTER/DEVELOP.DAT",
          "/DATA/INTER/SINARIO_INFO.DAT", "/DATA/INTER/TRAINING_INFO.DAT", "/DATA/INTER/INVEST.DAT"})
        names.push_back(n);
    for (const char* n : {"IMAGE/SLG/TERRAIN_0_0.QVA", "IMAGE/SLG/TERRAIN_0_2.QVA", "IMAGE/SLG/ROAD.QVA",
                          "IMAGE/SLG/SLG_BORDERLINE.QVA"}) {
        char mapped[kPathCapacity];
        names.push_back(MapTextureExtension(n, mapped, sizeof mapped));
    }
    return names;
}

static const char* const kStartupLayouts[] = {"UI/700_EVENT_WINDOW.MNU", "UI/000_CMN_FOOT.MNU",
                                              "UI/100_KYOTEN_DIALOG.MNU"};

void LoadGameDataThread(void*)
{
    MemoryFileCache& cache = GetMemoryFileCache();
    for (const std::string& name : GetStartupFileList())
        cache.Add(name.c_str());
    for (const char* layout : kStartupLayouts)
        cache.AddLayout(layout);
    SetGameDataLoaded(true);
}

void StartGameDataLoading()
{
    // The flag must drop before the thread starts: a quick worker could otherwise set it first and
    // have its true overwritten, and the poll would wait for good.
    SetGameDataLoaded(false);
    StartNamedThread(LoadGameDataThread, kThreadName, nullptr);
}

bool IsGameDataLoaded()
{
    std::lock_guard<std::mutex> lock(g_loadingLock);
    return g_loadingFinished;
}

void SetGameDataLoaded(bool on)
{
    std::lock_guard<std::mutex> lock(g_loadingLock);
    g_loadingFinished = on;
}

// The flag stays set after a true result, so the caller must stop polling then; another call would
// run finish again on an emptied cache.
bool WatchGameLoading(void (*finish)())
{
    if (!IsGameDataLoaded())
        return false;
    ReleaseNamedThread(kThreadName);
    if (finish)
        finish();
    GetMemoryFileCache().Clear();
    return true;
}

int RandomBelow(int n)
{
    // A count of 0 or less returns before the draw, which avoids a division by zero and leaves the
    // generator's sequence where it was.
    return n > 0 ? CRand() % n : 0;
}

bool MakeRootPath(char* buffer, size_t size, const char* name)
{
    if (!buffer || !name || size == 0)
        return false;
    size_t total = 1 + std::strlen(name);
    // The slash counts too: for "AB" total is 3, so a size of 4 is just enough with the closing
    // NUL.
    if (size - 1 < total)
        return false;
    std::snprintf(buffer, size, "/%s", name);
    return true;
}

void InsertBeforeExtension(char* path, const char* text)
{
    // Built in a separate buffer because the source text is path itself; "A.DAT" with "_1" becomes
    // "A_1.DAT". The caller's array must have room for the longer result.
    char out[kPathCapacity];
    const char* dot = std::strrchr(path, '.');
    if (dot)
        std::snprintf(out, sizeof out, "%.*s%s%s", int(dot - path), path, text, dot);
    else
        std::snprintf(out, sizeof out, "%s%s", path, text);
    std::memcpy(path, out, std::strlen(out) + 1);
}

} // namespace ov::model
