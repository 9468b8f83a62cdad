// CVFileMgr: the engine library's file front. Joins a root path with a file
// name and opens, reads, seeks and closes through four replaceable hooks
// (installed by the 3D battle and the weapon catalogue to route every open to
// the application's file object), or the C runtime's files until then.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_path.h"

#include <cstdint>

namespace ov::core {

// A file opened through the manager; the caller owns it and passes it by address.
struct CVFileHandle
{
    void* file = nullptr; // a C runtime FILE, or the open hook's object
    int32_t size = 0;
    int32_t position = 0;
};

using CVFileOpenHook = void* (*)(CVFileHandle* handle, const char* path, int mode, int32_t offset);
using CVFileReadHook = int32_t (*)(CVFileHandle* handle, void* buffer, int32_t count);
using CVFileSeekHook = int32_t (*)(CVFileHandle* handle, int32_t offset, int origin);
using CVFileCloseHook = int32_t (*)(CVFileHandle* handle);

// A path with an open file; closes it on destruction.
class CVFileOpenInfo : public CVListBase
{
public:
    ~CVFileOpenInfo() override;
    CVPath m_path;
    CVFileHandle m_handle;
};

class CVFileListElement : public CVListBase
{
public:
    CVPath m_path;
};

class CVFileList : public CVList
{
};

class CVFileMgr
{
public:
    CVFileMgr() = default;
    virtual ~CVFileMgr() = default;
    CVFileMgr(const CVFileMgr&) = delete;
    CVFileMgr& operator=(const CVFileMgr&) = delete;

    static CVFileMgr& GetInstance();

    static void SetHooks(CVFileOpenHook open, CVFileReadHook read, CVFileSeekHook seek,
                         CVFileCloseHook close);
    // Removes the hooks (the program never does; tests and tools do).
    static void ClearHooks() { SetHooks(nullptr, nullptr, nullptr, nullptr); }

    void SetRootPath(const char* root) { m_root = root; }
    const CVPath& GetRootPath() const { return m_root; }

    // Opens root + name for reading (mode 0) or writing (mode 1). Names that
    // leave the data root (absolute, "..") are refused. Returns the file or null.
    void* Open(CVFileHandle* handle, const char* name, int mode, int32_t offset, const char* extra);
    int32_t Read(CVFileHandle* handle, void* buffer, int32_t count);
    int32_t Write(CVFileHandle* handle, const void* data, int32_t count);
    int32_t Seek(CVFileHandle* handle, int32_t offset, int origin);
    int32_t Close(CVFileHandle* handle);
    // Whole file (or at most maxCount bytes when that is smaller and not 0).
    int32_t ReadFile(const char* name, void* buffer, int32_t maxCount);
    int32_t WriteFile(const char* name, const void* data, int32_t count);

private:
    CVPath m_root;
    [[maybe_unused]] uint32_t m_word = 0;
    CVList m_openFiles; // meant for CVFileOpenInfo records; never filled
};

// 0 for the battle effect files known to be unusable, else whether the name opens.
int IsBattleFileUsable(const char* name);

} // namespace ov::core
