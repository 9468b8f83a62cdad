// File and ini fronts (see file_io.h).
#include "app/file_io.h"

#include "engine/core/cv_file_mgr.h"

#include "app/app_log.h"
#include "engine/core/data_file.h"
#include "platform/p_stubs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::core;

namespace ov::app {

namespace {

// Copies as much of src as fits, always terminated.
void CopyText(char* dst, size_t size, const char* src)
{
    // The size must be at least 1, since size - 1 would wrap at 0. With size 4, "abcdef" is stored
    // as "abc"; a null source gives an empty string.
    const size_t n = src ? std::min(std::strlen(src), size - 1) : 0;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

// The folder is joined to file names as it stands, with no separator added, so it has to end in
// one.
void AFileIO::SetBaseDir(const char* folder)
{
    CopyText(path_, sizeof path_, folder ? folder : "/");
}

int AFileIO::Open(const char* name, int mode)
{
    Close();
    position_ = 0;
    mode_ = mode;
    char full[520];
    std::snprintf(full, sizeof full, "%s%s", path_, name ? name : "");
    // A negative state is what IsOpen() and Close() take as not open.
    file_.state = -1;
    if (mode == 1) {
        const int32_t rc = p_file_open(&file_, full, 0);
        if (rc < 0) {
            file_.state = -1;
            return rc;
        }
    }
    if (mode >= 1 && mode <= 3) {
        if (file_.state >= 0) {
            // From here path_ holds the opened file's full path, which GetPath() returns, and no
            // longer the base folder.
            CopyText(path_, sizeof path_, full);
            return 0;
        }
        throw AErr_NotOpenFile(std::string(full) + "が\n開けません");
    }
    file_.state = -1;
    return 0;
}

void AFileIO::Close()
{
    // The state test makes repeated calls harmless, such as an explicit Close() followed by the
    // destructor's.
    if (file_.state >= 0) {
        p_file_close(&file_);
        file_.state = -1;
    }
}

int64_t AFileIO::Read(void* buffer, int64_t size)
{
    if (!IsOpen() || size <= 0)
        return 0;
    // The offset goes along with each platform read, so position_ alone decides where reading
    // continues.
    const int64_t n = p_file_read(&file_, buffer, size, static_cast<int64_t>(position_));
    position_ += static_cast<uint64_t>(n);
    return n;
}

int AFileIO::ReadLine(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    int n = 0;
    buffer[0] = 0;
    char c = 0;
    while (Read(&c, 1) == 1) {
        if (c == '\n') {
            // The carriage return is cut from the text but stays in the returned count: "ab"
            // followed by CR and LF gives "ab" and 3.
            if (n > 0 && buffer[n - 1] == '\r')
                buffer[n - 1] = 0;
            break;
        }
        // Characters that do not fit are still consumed, so the next call starts on the next line:
        // with size 4, "abcdef" gives "abc" and returns 3.
        if (n < size - 1)
            buffer[n++] = c;
        buffer[n] = 0;
    }
    buffer[n] = 0;
    return n;
}

bool AFileIO::Seek(int64_t, int origin)
{
    if (!IsOpen() || origin < 0 || origin > 2)
        return false;
    return false; // the platform seek does nothing and answers 0
}

int64_t AFileIO::SeekEx(int64_t offset, int origin)
{
    if (!IsOpen())
        return 0;
    switch (origin) {
    case 0:
        position_ = static_cast<uint64_t>(offset);
        return 0;
    case 1:
        // A negative offset moves back through unsigned wraparound: position 100 with offset -20
        // gives 80.
        position_ += static_cast<uint64_t>(offset);
        return 0;
    case 2:
        // Answers the file size and leaves position_ where it was, whatever the offset.
        return file_.size > 0 ? file_.size : 0;
    default:
        return 0;
    }
}

bool AFileIO::FindLine(const char* text, char* buffer, int size)
{
    while (ReadLine(buffer, size) != 0)
        if (std::strstr(buffer, text))
            return true;
    return false;
}

void AFileIO::GetTimeStamp(uint8_t record[16])
{
    std::memset(record, 0, 16);
}

bool AFileIO::Exists(const char* name)
{
    // A file of size 0 counts as absent.
    return name && GetDataFileSize(name) > 0;
}

AFileIO* AFileIOOpenHook(AFileHookRecord* record, const char* name, int flags, int64_t offset)
{
    if (flags != V_FILE_OP_READONLY) {
        AppLog("Assertion failed: flags == V_FILE_OP_READONLY, file cpp\\palvex\\AFileIO");
        return nullptr;
    }
    // The record owns this object until AFileIOCloseHook() deletes it. If opening fails it is
    // deleted here and the record's pointer cleared, so later hooks find nothing to use.
    auto* file = new AFileIO();
    record->file = file;
    file->Open(name, 1);
    if (!file->IsOpen()) {
        delete file;
        record->file = nullptr;
        return nullptr;
    }
    if (offset > 0)
        file->Seek(offset, 0);
    record->offset = offset;
    return file;
}

int64_t AFileIOReadHook(AFileHookRecord* record, void* buffer, int64_t size)
{
    return record && record->file ? record->file->Read(buffer, size) : 0;
}

int64_t AFileIOSeekHook(AFileHookRecord* record, int64_t offset, int origin)
{
    if (!record || !record->file || origin < 0 || origin > 2)
        return 0;
    return record->file->SeekEx(offset, origin);
}

int AFileIOCloseHook(AFileHookRecord* record)
{
    // Closing a record that has no file answers -1.
    if (!record || !record->file)
        return -1;
    record->file->Close();
    delete record->file;
    record->file = nullptr;
    return 0;
}

namespace {

// The engine's file handle keeps the file object in its file word.
void* EngineOpenThroughAFileIO(CVFileHandle* handle, const char* path, int mode, int32_t offset)
{
    // This record is only temporary: the file pointer alone survives, in the engine's handle, and
    // EngineRecord() rebuilds a record around it for each later call.
    AFileHookRecord record;
    AFileIO* file = AFileIOOpenHook(&record, path, mode, offset);
    handle->file = file;
    return file;
}

AFileHookRecord EngineRecord(CVFileHandle* handle)
{
    AFileHookRecord record;
    record.file = static_cast<AFileIO*>(handle->file);
    return record;
}

int32_t EngineReadThroughAFileIO(CVFileHandle* handle, void* buffer, int32_t count)
{
    AFileHookRecord record = EngineRecord(handle);
    return static_cast<int32_t>(AFileIOReadHook(&record, buffer, count));
}

int32_t EngineSeekThroughAFileIO(CVFileHandle* handle, int32_t offset, int origin)
{
    AFileHookRecord record = EngineRecord(handle);
    return static_cast<int32_t>(AFileIOSeekHook(&record, offset, origin));
}

int32_t EngineCloseThroughAFileIO(CVFileHandle* handle)
{
    AFileHookRecord record = EngineRecord(handle);
    const int result = AFileIOCloseHook(&record);
    // The object is already deleted, so the handle must drop its pointer; a second close then gets
    // -1 and does not delete again.
    handle->file = nullptr;
    return result;
}

} // namespace

void InstallAFileIOHooks()
{
    CVFileMgr::SetHooks(EngineOpenThroughAFileIO, EngineReadThroughAFileIO, EngineSeekThroughAFileIO,
                        EngineCloseThroughAFileIO);
}

AIniFile::AIniFile(const char* fileName)
{
    char base[260] = {};
    p_get_base_path(nullptr, base, sizeof base);
    // Cutting after the last backslash keeps the separator for the join below: "D:\a\b" becomes
    // "D:\a\". A base without a backslash is used whole.
    if (char* cut = std::strrchr(base, '\\'))
        cut[1] = 0;
    std::snprintf(path_, sizeof path_, "%s%s", base, fileName ? fileName : "");
}

// The section applies to later reads and writes until the next call; null selects the empty name.
void AIniFile::SetSection(const char* name)
{
    CopyText(section_, sizeof section_, name);
}

void AIniFile::WriteString(const char* key, const char* text)
{
    p_ini_write_string(section_, key, text, path_);
}

void AIniFile::WriteInt(const char* key, int value)
{
    // The longest value, -2147483648, needs 11 characters and a terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WriteString(key, text);
}

void AIniFile::GetString(const char*, const char*, char*, int)
{
    // The platform's profile-string read fetches nothing: the buffer stays as it was.
}

int AIniFile::GetInt(const char* key, int defaultValue)
{
    return p_ini_read_int(section_, key, defaultValue, path_);
}

}  // namespace ov::app
