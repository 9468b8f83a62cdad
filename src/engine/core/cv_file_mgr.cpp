/*
 * Serves file requests through a process-wide set of hooks or through C runtime files. The open
 * hook decides which way Open goes, while Read, Seek and Close each look at their own hook. A
 * handle's file pointer is therefore either a FILE or the hook's object, and the hooks must not
 * change between opening a handle and closing it. ReadFile and WriteFile wrap the open, transfer
 * and close steps for a single file.
 */
#include "engine/core/cv_file_mgr.h"

#include "engine/core/path_fold.h"

#include "engine/core/data_file.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ov::core {

namespace {

// Shared by every manager, since SetHooks is static and replaces all four entries together. A null
// entry selects the C runtime for that operation.
struct Hooks
{
    CVFileOpenHook open = nullptr;
    CVFileReadHook read = nullptr;
    CVFileSeekHook seek = nullptr;
    CVFileCloseHook close = nullptr;
};

Hooks g_hooks;

bool HooksInstalled()
{
    return g_hooks.open != nullptr;
}

// Containers that the application's file object cannot serve.
constexpr const char* REFUSED_CONTAINERS[] = {"/INFO.VPK", "/BG.VPK", "/EFFECT.VPK", "/WEAPON.VPK",
                                              "/SCENE.VPK"};

// Effect files of the battle view known to be unusable.
constexpr const char* UNUSABLE_BATTLE_FILES[] = {
    "effect/damage01a.txt", "effect/damage01b.txt",      "effect/damage01c.txt", "effect/damage02a.txt",
    "effect/damage02b.txt", "effect/damage02c.txt",      "effect/damage03c.txt", "effect/effect01c.txt",
    "effect/smokea.txt",    "effect/smokeb.txt",         "effect/smokec.txt",    "effect/b.txt",
    "effect/c.txt",         "effect/tuiraku_groundc.txt"};

} // namespace

CVFileOpenInfo::~CVFileOpenInfo()
{
    // A handle already closed through CVFileMgr::Close has a null file, so it is not closed a
    // second time here.
    if (m_handle.file == nullptr) {
        return;
    }
    if (g_hooks.close != nullptr) {
        g_hooks.close(&m_handle);
    } else {
        std::fclose(static_cast<FILE*>(m_handle.file));
    }
}

CVFileMgr& CVFileMgr::GetInstance()
{
    static CVFileMgr instance;
    return instance;
}

void CVFileMgr::SetHooks(CVFileOpenHook open, CVFileReadHook read, CVFileSeekHook seek, CVFileCloseHook close)
{
    g_hooks = Hooks{open, read, seek, close};
}

void* CVFileMgr::Open(CVFileHandle* handle, const char* name, int mode, int32_t offset, const char* /*extra*/)
{
    // Cleared before any check, so a refused or failed open leaves a handle on which Read and
    // Write return 0.
    handle->file = nullptr;
    handle->size = 0;
    handle->position = 0;
    // Under a root, a leading separator stays inside it; without one it
    // would name a host path.
    const char* relative = name;
    while (relative != nullptr && m_root.GetLength() > 0 && (*relative == '/' || *relative == '\\')) {
        ++relative;
    }
    if (name == nullptr || CVPathEscapesRoot(relative)) {
        ov::Log(ov::LogLevel::Warning, "file", "CVFileMgr: refused name \"%s\"",
                name != nullptr ? name : "(null)");
        return nullptr;
    }
    CVPath full = m_root.Concat(name);
    if (HooksInstalled()) {
        // These names fail before the open hook is called. The match is by exact letter case,
        // anywhere in the joined path.
        for (const char* refused : REFUSED_CONTAINERS) {
            if (std::strstr(full.GetString(), refused) != nullptr) {
                return nullptr;
            }
        }
        handle->file = g_hooks.open(handle, full.GetString(), mode, offset);
        if (handle->file != nullptr && g_hooks.seek != nullptr) {
            // Origin 2 is the end and 0 the start, the same codes that Seek translates for the C
            // runtime.
            g_hooks.seek(handle, 0, 2);
            g_hooks.seek(handle, 0, 0);
        }
        // The application's file object reads through the data files, so the
        // size comes from there, under the folder the hooks serve.
        CVPath dataName("/ZEZOZOVEV/");
        dataName.Append(name);
        // The data file lookup is given forward slashes only, so "INFO\A.BIN" is looked up with
        // "INFO/A.BIN" at its end.
        for (char* p = dataName.GetBuffer(); *p != '\0'; ++p) {
            if (*p == '\\') {
                *p = '/';
            }
        }
        handle->size = GetDataFileSize(dataName.GetString());
    } else {
        // On disk, reads and writes resolve a name alike (letter case, the
        // disk spelling of Shift-JIS names), so a table written as
        // "info/MapInfo.bin" is the one read as "INFO/MAPINFO.BIN".
        std::string root = m_root.GetString();
        // An empty root stays empty, because adding a separator would turn relative names into
        // paths from the top of the host's disk.
        if (!root.empty() && root.back() != '/' && root.back() != '\\') {
            root += '/';
        }
        std::string host;
        // Every mode other than 0 takes the writing route, where "wb" empties a file that already
        // exists.
        const bool found = mode == 0 ? ResolveUnderRoot(root, relative, host) : ResolveForWrite(root, relative, host);
        FILE* file = found ? std::fopen(host.c_str(), mode == 0 ? "rb" : "wb") : nullptr;
        if (file != nullptr) {
            // The C runtime's file tells its own size: the data files need not
            // hold the name under any folder.
            std::fseek(file, offset, SEEK_SET);
            std::fseek(file, 0, SEEK_END);
            long end = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
            // The size field is a signed 32-bit number: a failed ftell (-1) is stored as 0, and a
            // longer file is reported as 2147483647 bytes.
            handle->size = end > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<int32_t>(end < 0 ? 0 : end);
            handle->file = file;
        }
    }
    handle->position = 0;
    return handle->file;
}

int32_t CVFileMgr::Read(CVFileHandle* handle, void* buffer, int32_t count)
{
    // The count check also matters for the cast below, where a negative count would become a huge
    // size_t.
    if (handle->file == nullptr || count <= 0) {
        return 0;
    }
    int32_t got;
    if (g_hooks.read != nullptr) {
        got = g_hooks.read(handle, buffer, count);
    } else {
        got = static_cast<int32_t>(
            std::fread(buffer, 1, static_cast<size_t>(count), static_cast<FILE*>(handle->file)));
    }
    // A hook never gets to claim more than was asked for.
    return got > count ? count : got;
}

int32_t CVFileMgr::Write(CVFileHandle* handle, const void* data, int32_t count)
{
    // Writing works on C runtime files only. With hooks installed the file pointer belongs to the
    // hook, and fwrite must not be given it.
    if (handle->file == nullptr || HooksInstalled() || count <= 0) {
        return 0;
    }
    return static_cast<int32_t>(
        std::fwrite(data, 1, static_cast<size_t>(count), static_cast<FILE*>(handle->file)));
}

int32_t CVFileMgr::Seek(CVFileHandle* handle, int32_t offset, int origin)
{
    if (g_hooks.seek != nullptr) {
        return g_hooks.seek(handle, offset, origin);
    }
    if (handle->file == nullptr) {
        return -1;
    }
    // Any origin other than 1 or 2 counts from the start. This branch returns fseek's result, 0 on
    // success, and not the new position.
    return std::fseek(static_cast<FILE*>(handle->file), offset,
                      origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET));
}

int32_t CVFileMgr::Close(CVFileHandle* handle)
{
    // Without a close hook, -1 also means that there was nothing to close. Clearing the file below
    // keeps a second Close from reaching fclose again.
    int32_t result = -1;
    if (g_hooks.close != nullptr) {
        result = g_hooks.close(handle);
    } else if (handle->file != nullptr) {
        result = std::fclose(static_cast<FILE*>(handle->file));
    }
    handle->file = nullptr;
    return result;
}

int32_t CVFileMgr::ReadFile(const char* name, void* buffer, int32_t maxCount)
{
    CVFileHandle handle;
    if (Open(&handle, name, 0, 0, nullptr) == nullptr) {
        return 0;
    }
    int32_t count = handle.size;
    // A limit of 0 means no limit, so the buffer must then hold the whole file. With a size of
    // 100, a limit of 64 reads 64 bytes and a limit of 200 reads 100.
    if (maxCount != 0 && maxCount < count) {
        count = maxCount;
    }
    int32_t got = Read(&handle, buffer, count);
    Close(&handle);
    return got;
}

int32_t CVFileMgr::WriteFile(const char* name, const void* data, int32_t count)
{
    CVFileHandle handle;
    if (Open(&handle, name, 1, 0, nullptr) == nullptr) {
        return 0;
    }
    int32_t written = Write(&handle, data, count);
    Close(&handle);
    return written;
}

int IsBattleFileUsable(const char* name)
{
    // Names are compared exactly, including letter case and slashes, and a listed name returns 0
    // without being opened.
    for (const char* unusable : UNUSABLE_BATTLE_FILES) {
        if (std::strcmp(name, unusable) == 0) {
            return 0;
        }
    }
    CVFileHandle handle;
    if (CVFileMgr::GetInstance().Open(&handle, name, 0, 0, nullptr) == nullptr) {
        return 0;
    }
    CVFileMgr::GetInstance().Close(&handle);
    return 1;
}

} // namespace ov::core
