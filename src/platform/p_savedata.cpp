// The save-data service.
#include "platform/p_savedata.h"

#include "engine/core/data_file.h"
#include "host/base/log.h"
#include "platform/frame_hooks.h"
#include "platform/p_pad.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

using namespace ov::system;
using namespace ov::core;

namespace ov::platform {

namespace {

// One section of the initial data file. It points into WorkRecord::initialData and owns nothing,
// so it is valid only as long as that block.
struct Part
{
    const uint8_t* data;
    long size;
};

// The per-request work record.
struct WorkRecord
{
    void* initialData = nullptr;
    Part parts[5] = {};
    // Either the same block as Service::main or a separate system block that belongs to this
    // record. FreeWork compares the pointers to tell which.
    uint8_t* mainFile = nullptr;
    long mainFileSize = 0;
    uint8_t* descFile = nullptr;
    long descFileSize = 0;
};

// The one request in progress. Workers read kind, slot, the buffers and work without the lock, so
// these are set before a thread starts and must not change until it has finished.
struct Service
{
    uint8_t mode = 0;
    uint8_t kind = 0;
    uint8_t intermission = 0;
    // The step p_savedata_update is at: 0 idle, 1 waiting for the initial data, then pairs in
    // which one step starts a worker and the next polls it. 62, 63 and 64 are resting places that
    // repeat their answer.
    std::atomic<int> state{0};
    std::mutex lock; // the done flag and the worker result
    bool initDone = false;
    int result = SAVE_RESULT_RUNNING;
    int slot = -1;
    int previousSlot = -1;
    // Owned by the service once set: p_savedata_set_main_data frees it when another buffer
    // replaces it, p_savedata_end when the request ends.
    uint8_t* main = nullptr;
    long mainSize = 0;
    uint8_t* desc = nullptr;
    long descSize = 0;
    WorkRecord* work = nullptr;
    ShellThread initThread;
    ShellThread fileThread;
};

Service& S()
{
    static Service service;
    return service;
}

SaveWriteHook g_writeHook = nullptr;

void SetResult(int r)
{
    std::lock_guard<std::mutex> hold(S().lock);
    S().result = r;
}

int Result()
{
    std::lock_guard<std::mutex> hold(S().lock);
    return S().result;
}

bool InitDone()
{
    std::lock_guard<std::mutex> hold(S().lock);
    return S().initDone;
}

// Runs on initThread. A kind without a file name, or a file that does not load, still ends with
// initDone set, or step 1 would wait for ever.
void InitLoadProc()
{
    Service& s = S();
    static const char* const names[] = {"SYS.BIN", nullptr, "ADV.BIN", "SLG.BIN", "MAP.BIN"};
    const char* name = s.kind < 5 ? names[s.kind] : nullptr;
    std::string path = std::string("/SAVEDATA/") + (name ? name : "");
    void* data = nullptr;
    long size = name ? PSystem::LoadFileEx(path.c_str(), &data) : 0;
    if (size > 0) {
        s.work->initialData = data;
        int count = 0;
        uint64_t* entries = PSystem::ResolveOffsetTable64(static_cast<const uint8_t*>(data),
                                                          static_cast<size_t>(size), &count);
        // An entry's size is the distance to the next entry, so the last one only marks an end: a
        // table of 4 gives 3 parts, and entries 0x1000 and 0x1400 give a part of 0x400 bytes. A
        // zero entry on either side gives size 0.
        for (int i = 0; entries && i < 5 && i + 1 < count; ++i)
            s.work->parts[i] = {reinterpret_cast<const uint8_t*>(entries[i]),
                                entries[i] && entries[i + 1] ? static_cast<long>(entries[i + 1] - entries[i])
                                                             : 0};
        // Only the table is freed; the parts point into the loaded data, which stays with the work
        // record.
        delete[] entries;
    }
    // Set last and under the lock, so whoever sees initDone also sees the finished parts.
    std::lock_guard<std::mutex> hold(s.lock);
    s.initDone = true;
}

// Runs on fileThread and holds the SaveLoad lock from start to end, which keeps it apart from
// LoadWorkerProc.
void SaveWorkerProc()
{
    Service& s = S();
    ShellLock(ShellLockId::SaveLoad);
    bool ok;
    if (s.kind == SAVE_KIND_SYSTEM) {
        ok =
            SaveFileAtomically(SystemSavePath(), s.work->mainFile, static_cast<size_t>(s.work->mainFileSize));
    } else {
        // The body goes into place first, the description that lists it last: a
        // description never names a body that is missing or older than it.
        const std::string path = GameDataSavePath(s.slot);
        const SaveFilePart files[] = {
            {path, s.work->mainFile, static_cast<size_t>(s.work->mainFileSize)},
            {path + ".info", s.work->descFile, static_cast<size_t>(s.work->descFileSize)},
        };
        ok = SaveFilesAtomically(files, 2);
    }
    if (!ok)
        OV_LOG_ERROR("savedata", "%s was not saved (the reason is logged above); the previous save stays",
                     s.kind == SAVE_KIND_SYSTEM ? GetSystemSaveName() : GetGameDataSaveName(s.slot));
    SetResult(ok ? SAVE_RESULT_DONE : SAVE_RESULT_WRITE_FAILED);
    // The loop may end now, even when nobody polls this request any more.
    p_set_keep_running(0);
    ShellUnlock(ShellLockId::SaveLoad);
}

// Returns the bytes read, or -1 when the file does not open, in which case fileSize is untouched.
// A null buffer or a capacity of 0 makes it a test for existence that answers 0.
long ReadInto(const std::string& path, uint8_t* buffer, long capacity, long* fileSize)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    struct stat st
    {
    };
    long size = ::fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : 0;
    *fileSize = size;
    // A file larger than the buffer is cut: 100 bytes into 64 returns 64 while fileSize says 100,
    // which lets the caller notice.
    long want = std::min(size, capacity);
    long got =
        buffer && want > 0 ? static_cast<long>(std::fread(buffer, 1, static_cast<size_t>(want), f)) : 0;
    std::fclose(f);
    return got;
}

void LoadWorkerProc()
{
    Service& s = S();
    ShellLock(ShellLockId::SaveLoad);
    // A save killed half-way is finished or dropped before anything is read.
    RecoverInterruptedSaves(ShellSaveFolder());
    // Stays the answer in every branch whose file does not open.
    int result = SAVE_RESULT_MISSING;
    long fileSize = 0;
    if (s.kind == SAVE_KIND_SYSTEM) {
        long got = ReadInto(SystemSavePath(), s.main, s.mainSize, &fileSize);
        // Both numbers must match, so a short read, a shorter file and a longer file are all
        // refused before anything reaches the settings.
        if (got == SYSTEM_SAVE_SIZE && fileSize == SYSTEM_SAVE_SIZE) {
            // The record now shares the service's main buffer; step 23 or 27 copies the settings
            // out of it.
            s.work->mainFile = s.main;
            s.work->mainFileSize = got;
            result = SAVE_RESULT_DONE;
        } else if (got >= 0) {
            OV_LOG_WARN("savedata", "SYSTEM.SAV holds %ld bytes, not %ld; not loaded, the settings start as new",
                        fileSize, SYSTEM_SAVE_SIZE);
            result = SAVE_RESULT_CORRUPT;
        }
    } else if (s.kind == SAVE_KIND_DESCRIPTION) {
        if (ReadInto(GameDataSavePath(s.slot) + ".info", s.desc, s.descSize, &fileSize) >= 0)
            result = SAVE_RESULT_DONE;
    } else if (s.kind == SAVE_KIND_GAME || s.kind == SAVE_KIND_GAME_ALT) {
        if (ReadInto(GameDataSavePath(s.slot), s.main, s.mainSize, &fileSize) >= 0)
            result = SAVE_RESULT_DONE;
    } else if (ReadInto(GameDataSavePath(s.slot), nullptr, 0, &fileSize) >= 0) {
        result = SAVE_RESULT_DONE; // map saves: the file exists, nothing is read
    }
    SetResult(result);
    ShellUnlock(ShellLockId::SaveLoad);
}

// Both workers must have been joined, since they use the record. Freeing initialData also ends the
// life of the parts.
void FreeWork()
{
    Service& s = S();
    if (!s.work)
        return;
    ShellFree(s.work->initialData);
    if (s.work->mainFile) {
        // A shared block is forgotten by the service before it is freed, or p_savedata_end would
        // free it a second time.
        if (s.work->mainFile == s.main) {
            s.main = nullptr;
            s.mainSize = 0;
        }
        ShellFree(s.work->mainFile);
    }
    if (s.work->descFile) {
        if (s.work->descFile == s.desc) {
            s.desc = nullptr;
            s.descSize = 0;
        }
        ShellFree(s.work->descFile);
    }
    delete s.work;
    s.work = nullptr;
}

} // namespace

// The name is appended as it is, with no separator added between it and the folder.
std::string SystemSavePath()
{
    return ShellSaveFolder() + GetSystemSaveName();
}
std::string GameDataSavePath(int slot)
{
    return ShellSaveFolder() + GetGameDataSaveName(slot);
}

// The hook is called with the temporary and the final path just before each rename; null turns it
// off.
void SetSaveWriteHook(SaveWriteHook hook)
{
    g_writeHook = hook;
}

namespace {

// Writes and flushes one temporary file; false (and no file left) on failure.
bool WriteTemp(const std::string& temp, const void* data, size_t size)
{
    // O_TRUNC lets a temporary left by an earlier attempt be overwritten rather than block this
    // save.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        OV_LOG_ERROR("savedata", "cannot create %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = data ? size : 0;
    // Null data is accepted only with size 0, which makes an empty file; null with a size fails as
    // "no data".
    bool ok = data || size == 0;
    const char* why = ok ? nullptr : "no data";
    while (ok && left > 0) {
        // One call may take only part of the data: if 4096 of 10000 bytes are written, the next
        // round goes on with the remaining 5904. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            why = n < 0 ? std::strerror(errno) : "nothing written";
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The contents must be on disk before the caller renames the file; otherwise a power loss
    // could leave the final name on incomplete data.
    if (ok && ::fsync(fd) != 0)
        ok = false, why = std::strerror(errno);
    // Closing can still report a late write error. An error found earlier keeps its own reason.
    if (::close(fd) != 0 && ok)
        ok = false, why = std::strerror(errno);
    if (!ok) {
        OV_LOG_ERROR("savedata", "writing %s failed: %s", temp.c_str(), why ? why : "unknown");
        ::unlink(temp.c_str());
    }
    return ok;
}

// Makes the renames in the folder of path survive a power loss.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The slash is kept, so a file directly under the root gives "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only logged: the renames have already happened, so the save itself does not count as failed.
    if (fd < 0 || ::fsync(fd) != 0)
        ShellDebugOut("savedata: cannot flush the folder %s", folder.c_str());
    if (fd >= 0)
        ::close(fd);
}

// The journal lists bare names, which RecoverInterruptedSaves looks up in the folder it is given.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Works in stages: write every temporary, commit the journal, rename in the order given, remove
// the journal. Files saved together must share one folder, because the journal holds names without
// folders and only the folder of the first file is flushed.
bool SaveFilesAtomically(const SaveFilePart* files, size_t count)
{
    // One file needs no journal, as its single rename is already all or nothing.
    const std::string journal = count > 1 ? files[0].path + SAVE_JOURNAL_SUFFIX : std::string();
    if (!journal.empty())
        ::unlink(journal.c_str()); // an old one must not commit the files written now
    std::vector<std::string> temps;
    for (size_t i = 0; i < count; ++i) {
        temps.push_back(files[i].path + ".tmp");
        if (!WriteTemp(temps.back(), files[i].data, files[i].size)) {
            // Leaves out the last entry, whose file WriteTemp has already removed: when the third
            // write fails, the first two are deleted.
            for (size_t k = 0; k + 1 < temps.size(); ++k)
                ::unlink(temps[k].c_str());
            return false;
        }
    }
    // Files saved together (a game and its description) are committed through a
    // journal: once it is in place, the next start finishes the renames that a
    // killed process left undone, so the pair never mixes two saves.
    if (count > 1) {
        std::string names;
        for (size_t i = 0; i < count; ++i)
            names += BaseName(files[i].path) + "\n";
        const std::string journalTemp = journal + ".tmp";
        // The journal gets its name by a rename too, so a reader finds either the full list or no
        // journal, never half a list.
        bool ok = WriteTemp(journalTemp, names.data(), names.size());
        if (ok && ::rename(journalTemp.c_str(), journal.c_str()) != 0) {
            OV_LOG_ERROR("savedata", "cannot put %s in place: %s", journal.c_str(), std::strerror(errno));
            ::unlink(journalTemp.c_str());
            ok = false;
        }
        if (!ok) {
            for (const std::string& t : temps)
                ::unlink(t.c_str());
            return false;
        }
        // The journal has to be on disk before the first rename, or a power loss could keep a
        // rename and lose the list that completes it.
        SyncFolderOf(journal);
    }
    for (size_t i = 0; i < count; ++i) {
        if (g_writeHook)
            g_writeHook(temps[i].c_str(), files[i].path.c_str());
        if (::rename(temps[i].c_str(), files[i].path.c_str()) != 0) {
            OV_LOG_ERROR("savedata", "cannot rename %s to %s: %s", temps[i].c_str(), BaseName(files[i].path).c_str(),
                         std::strerror(errno));
            for (size_t k = i; k < count; ++k)
                ::unlink(temps[k].c_str());
            if (!journal.empty())
                ::unlink(journal.c_str());
            if (i > 0)
                SyncFolderOf(files[0].path);
            return false;
        }
    }
    // Flushed before the journal goes: until the renames are on disk, the journal is what can
    // still finish them.
    if (count > 0)
        SyncFolderOf(files[0].path);
    if (!journal.empty())
        ::unlink(journal.c_str()); // left behind, the next start finds nothing to finish
    return true;
}

// Completes saves whose journal was in place and drops temporaries of the others. LoadWorkerProc
// calls it under the SaveLoad lock, so it does not meet a save worker's files half-way.
void RecoverInterruptedSaves(const std::string& folder)
{
    std::error_code ec;
    // Names are collected first and acted on afterwards, because renaming and deleting would
    // change the folder while it is being listed.
    std::vector<std::filesystem::path> journals, temps;
    // With the error code, a folder that cannot be opened gives an empty listing instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        auto endsWith = [&](const std::string& tail) {
            return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith(SAVE_JOURNAL_SUFFIX))
            journals.push_back(e.path());
        else if (endsWith(".tmp") && (name.rfind("GAMEDATA", 0) == 0 || name.rfind("SYSTEM.SAV", 0) == 0))
            temps.push_back(e.path()); // only the save files' own: other writers keep theirs
    }
    bool changed = false;
    for (const auto& j : journals) {
        // Every file the journal names whose new copy is still waiting goes into place.
        std::ifstream in(j);
        std::string name;
        int finished = 0;
        while (std::getline(in, name)) {
            // Keeps a journal to plain names, so its entries cannot reach outside the folder.
            if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
                continue;
            const std::filesystem::path final = std::filesystem::path(folder) / name;
            std::filesystem::path temp = final;
            temp += ".tmp";
            // A missing temporary means its rename was done before the process ended, so there is
            // nothing left to do for that name.
            if (std::filesystem::exists(temp, ec)) {
                std::filesystem::rename(temp, final, ec);
                if (ec)
                    OV_LOG_ERROR("savedata", "cannot finish the save of %s: %s", name.c_str(), ec.message().c_str());
                else
                    ++finished;
            }
        }
        in.close();
        if (finished > 0)
            OV_LOG_WARN("savedata", "finished a save cut short: %d file(s) of %s put in place", finished,
                        j.filename().c_str());
        std::filesystem::remove(j, ec);
        changed = true;
    }
    // A temporary that no journal listed belongs to a save that never reached its commit; dropping
    // it leaves the previous file as it was.
    for (const auto& t : temps) {
        if (!std::filesystem::exists(t, ec))
            continue; // put in place above
        OV_LOG_WARN("savedata", "dropped %s, left by a save that did not finish", t.filename().c_str());
        std::filesystem::remove(t, ec);
        changed = true;
    }
    // SyncFolderOf cuts after the last slash, so the added one makes it flush this folder and not
    // its parent.
    if (changed)
        SyncFolderOf(folder + "/");
}



bool SaveFileAtomically(const std::string& path, const void* data, size_t size)
{
    const SaveFilePart file{path, data, size};
    return SaveFilesAtomically(&file, 1);
}

// Prepares a request and leaves it at step 1; p_savedata_update does the rest. It returns false
// only in the two load modes, for a kind out of range or when memory runs out.
bool p_savedata_init_load(int mode, int kind)
{
    Service& s = S();
    // Workers of the previous request still read the fields changed below, so both must have ended
    // first.
    s.initThread.Join();
    s.fileThread.Join();
    s.mode = static_cast<uint8_t>(mode);
    s.kind = static_cast<uint8_t>(kind);
    s.state = 1;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.initDone = false;
        s.result = SAVE_RESULT_RUNNING;
    }
    s.intermission = 0;
    if (mode == SAVE_MODE_STARTUP_LOAD)
        s.kind = SAVE_KIND_SYSTEM;
    // An intermission save loads as an ordinary game save; the flag makes step 9 check its
    // contents afterwards.
    if (kind == SAVE_KIND_INTERMISSION) {
        s.kind = SAVE_KIND_GAME;
        s.intermission = 1;
    }
    if (!s.work)
        s.work = new WorkRecord;
    else {
        ShellFree(s.work->initialData);
        // A request started again without its end: the system block of the last one
        // is no buffer of the caller's and would be lost.
        if (s.work->mainFile && s.work->mainFile != s.main)
            ShellFree(s.work->mainFile);
    }
    *s.work = WorkRecord{};

    if (mode == SAVE_MODE_LOAD || mode == SAVE_MODE_STARTUP_LOAD) {
        if (kind < 0 || kind > 7) {
            ShellDebugOut("cpp\\p_savedata: file kind %d outside 0-7", kind);
            s.state = 0;
            return false;
        }
        void* buffer = ShellAlloc(static_cast<size_t>(SAVE_MAIN_BUFFER_SIZE), 16);
        if (!buffer) {
            ShellDebugOut("cpp\\p_savedata: no memory for the main buffer");
            s.state = 0;
            return false;
        }
        // Cleared, so a body shorter than the buffer is followed by zeros.
        std::memset(buffer, 0, static_cast<size_t>(SAVE_MAIN_BUFFER_SIZE));
        p_savedata_set_main_data(buffer, SAVE_MAIN_BUFFER_SIZE);
    }
    // Takes the buffers as they are at this moment. For a save, main and description data must
    // therefore be set before this call; setting others later does not reach the record.
    if (s.kind != SAVE_KIND_SYSTEM) {
        s.work->mainFile = s.main;
        s.work->mainFileSize = s.mainSize;
        s.work->descFile = s.desc;
        s.work->descFileSize = s.descSize;
    } else if (mode != SAVE_MODE_LOAD && mode != SAVE_MODE_STARTUP_LOAD) {
        auto* block = static_cast<uint8_t*>(ShellAlloc(static_cast<size_t>(SYSTEM_SAVE_SIZE), 4));
        if (block) {
            // A snapshot, so the game can go on changing its settings while the worker writes.
            // Save data comes first and options follow at SYSTEM_SAVE_DATA_SIZE, the offset at
            // which steps 23 and 27 split them again.
            std::memcpy(block, ShellSystemSaveData(), SYSTEM_SAVE_DATA_SIZE);
            std::memcpy(block + SYSTEM_SAVE_DATA_SIZE, ShellGameOptions(), GAME_OPTIONS_SIZE);
            s.work->mainFile = block;
            s.work->mainFileSize = SYSTEM_SAVE_SIZE;
        }
    }
    // Only these modes read an initial data file; for the others initDone is set at once, so the
    // next update can leave step 1.
    if (mode == SAVE_MODE_SAVE || mode == SAVE_MODE_STARTUP_LOAD) {
        s.initThread.Start("p_savedata_init_load", InitLoadProc);
    } else {
        std::lock_guard<std::mutex> hold(s.lock);
        s.initDone = true;
    }
    return true;
}

// Called repeatedly, it does one step a call and never waits for a worker. 0 means the request is
// still going; any other value is its outcome.
int p_savedata_update()
{
    Service& s = S();
    int state = s.state;
    switch (state) {
    case 1: {
        if (!InitDone())
            return 0;
        // Mode and kind choose the route: saving kind 2 goes to 6, saving kind 4 to 14, loading
        // kind 1 to 10, and a startup load of kind 0 to 26.
        int next = 1;
        if (s.mode == SAVE_MODE_SAVE)
            next = s.kind == 0 ? 20 : (s.kind == 2 || s.kind == 3) ? 6 : s.kind == 4 ? 14 : 1;
        else if (s.mode == SAVE_MODE_LOAD)
            next = s.kind == 0                    ? 22
                   : s.kind == 1                  ? 10
                   : (s.kind == 2 || s.kind == 3) ? 8
                   : s.kind == 4                  ? 16
                                                  : 1;
        else if (s.mode == SAVE_MODE_STARTUP_LOAD)
            next = s.kind == 0 ? 26 : 31;
        s.state = next;
        return 0;
    }
    case 6:
    case 14:
        // Raised before the thread starts: the worker lowers it at its end, and raising it
        // afterwards could undo that.
        p_set_keep_running(1);
        s.fileThread.Start("start_save_proc_thread", SaveWorkerProc);
        s.state = state + 1;
        return 0;
    case 7:
    case 15: {
        int r = Result();
        if (r == SAVE_RESULT_RUNNING)
            return 0;
        p_set_keep_running(0);
        if (r != SAVE_RESULT_DONE) {
            s.state = 63; // failed: answers the failure from now on
            return SAVE_RESULT_WRITE_FAILED;
        }
        // This route answers at once and keeps its buffers until p_savedata_end is called; step 7
        // ends the request itself.
        if (state == 15)
            return 1;
        int slot = s.slot;
        // Sets the state to 0, so 58 has to be assigned after it. It also frees the service's
        // description buffer, which is why the slot's entry is copied from the current
        // description. Two more calls follow: 58 answers 0, then 62 answers 1.
        p_savedata_end();
        if (slot >= 0)
            std::memcpy(ShellSlotDescription(slot), ShellCurrentDescription(), SLOT_DESCRIPTION_SIZE);
        s.state = 58;
        return 0;
    }
    case 8:
    case 16:
        if (state == 8)
            s.mode = SAVE_MODE_LOAD;
        s.fileThread.Start("start_load", LoadWorkerProc);
        s.state = state + 1;
        return 0;
    case 9:
    case 17: {
        int r = Result();
        if (r == SAVE_RESULT_RUNNING)
            return 0;
        if (r == SAVE_RESULT_DONE) {
            // The check needs the loaded body, which is still in main here. An unsuitable one
            // moves to 49, which the default branch passes on.
            if (s.intermission && ShellIntermissionUnsuitable(s.main, s.mainSize)) {
                s.state = 49;
                return 0;
            }
            return 1;
        }
        s.state = state == 9 ? 51 : 53;
        return 0;
    }
    case 10:
        s.mode = SAVE_MODE_LOAD;
        // The worker chooses its file by kind, so this must be set before the thread starts.
        s.kind = SAVE_KIND_DESCRIPTION;
        s.fileThread.Start("start_autoload", LoadWorkerProc);
        s.state = 11;
        return 0;
    case 11: {
        int r = Result();
        if (r == SAVE_RESULT_RUNNING)
            return 0;
        // Copies no more than the smaller of the buffer and one description entry. A failed load
        // clears the first 8 bytes of the current description instead. The state stays 11, so
        // further calls repeat the answer.
        if (r == SAVE_RESULT_DONE && s.desc)
            std::memcpy(ShellCurrentDescription(), s.desc,
                        static_cast<size_t>(std::min<long>(s.descSize, SLOT_DESCRIPTION_SIZE)));
        else if (r != SAVE_RESULT_DONE)
            std::memset(ShellCurrentDescription(), 0, 8);
        return r;
    }
    case 20:
        p_set_keep_running(1);
        s.mode = SAVE_MODE_SAVE;
        s.fileThread.Start("start_autosave", SaveWorkerProc);
        s.state = 21;
        return 0;
    case 21: {
        int r = Result();
        if (r == SAVE_RESULT_RUNNING)
            return 0;
        p_set_keep_running(0);
        // The state is left at 21, so the outcome is repeated until the request is ended or
        // replaced.
        return r;
    }
    case 22:
    case 26:
        s.fileThread.Start("start_autoload", LoadWorkerProc);
        s.state = state + 1;
        return 0;
    case 23:
    case 27: {
        int r = Result();
        if (r == SAVE_RESULT_RUNNING)
            return 0;
        if (r == SAVE_RESULT_DONE) {
            // mainFile is set here, since the worker reports done only after the exact size check
            // that assigns it.
            std::memcpy(ShellSystemSaveData(), s.work->mainFile, SYSTEM_SAVE_DATA_SIZE);
            std::memcpy(ShellGameOptions(), s.work->mainFile + SYSTEM_SAVE_DATA_SIZE, GAME_OPTIONS_SIZE);
            // Success is answered once; later calls find state 0 and return 0.
            s.state = 0;
            return 1;
        }
        if (r == SAVE_RESULT_CORRUPT) {
            s.state = 64; // answers the refusal from now on
            return SAVE_RESULT_CORRUPT;
        }
        // A missing system file is no failure: the settings stay untouched and the next call
        // answers 1.
        s.state = 2;
        return 0;
    }
    case 2:
        s.state = 62;
        return 1;
    case 58:
        s.state = 62;
        return 0;
    case 62:
        return 1;
    case 63:
        return SAVE_RESULT_WRITE_FAILED;
    case 64:
        return SAVE_RESULT_CORRUPT;
    default:
        // These states have no work of their own. From 51, for example, this call moves to 2 and
        // answers 0, and the next answers 1 and settles in 62.
        if (state == 31 || (state >= 36 && state <= 57)) {
            s.state = 2;
            return 0;
        }
        return 0;
    }
}

// The order matters: the workers are joined before their buffers go, and FreeWork runs before the
// service's own buffers are freed because it clears the pointers the two share. It also releases
// the second input-hold timer.
void p_savedata_end()
{
    Service& s = S();
    p_set_keep_running(0);
    s.initThread.Join();
    s.fileThread.Join();
    FreeWork();
    ShellFree(s.main);
    s.main = nullptr;
    s.mainSize = 0;
    ShellFree(s.desc);
    s.desc = nullptr;
    s.descSize = 0;
    s.state = 0;
    s.previousSlot = s.slot;
    p_pad_clear_hold(1);
}

void p_savedata_set_slot(int slot)
{
    S().previousSlot = S().slot;
    S().slot = slot;
}

int p_savedata_get_slot()
{
    return S().slot;
}

void p_savedata_set_main_data(void* buffer, long size)
{
    Service& s = S();
    // Setting the same buffer again only changes its size. Ownership passes to the service, so the
    // buffer must be one that ShellFree can release.
    if (s.main && s.main != buffer)
        ShellFree(s.main);
    s.main = static_cast<uint8_t*>(buffer);
    s.mainSize = size;
}

void* p_savedata_get_main_data()
{
    return S().main;
}
long p_savedata_get_main_size()
{
    return S().mainSize;
}

// p_savedata_end frees whichever buffer is set at that time, so it must also be one for ShellFree,
// and the caller must not free it again afterwards.
void p_savedata_set_data(void* buffer, long size)
{
    // The old description buffer is the caller's to keep or free.
    S().desc = static_cast<uint8_t*>(buffer);
    S().descSize = size;
}

void* p_savedata_get_data()
{
    return S().desc;
}
// Gives the raw step number, with 0 for no request, and does not advance it.
int p_savedata_request_state()
{
    return S().state;
}

}  // namespace ov::platform
