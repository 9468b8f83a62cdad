// AFileIO: a read-only file object over the platform's whole-file reader, with
// a base folder prefixed to names and a 64-bit read position of its own; the
// file hooks that let the engine file manager read through it. AIniFile: the
// settings-file front (on this platform writes are lost and integers read 0).
#pragma once

#include "system/p_file.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ov::app {

// Thrown by Open for the modes that must open their file.
class AErr_NotOpenFile : public std::runtime_error
{
public:
    explicit AErr_NotOpenFile(const std::string& text) : std::runtime_error(text) {}
};

class AFileIO
{
public:
    AFileIO() = default;
    virtual ~AFileIO() { Close(); }
    AFileIO(const AFileIO&) = delete;
    AFileIO& operator=(const AFileIO&) = delete;

    // Null selects the data root ("/").
    virtual void SetBaseDir(const char* folder);
    // Mode 1 reads (failure: the error code, not open); modes 2 and 3 cannot open
    // anything here and throw; other modes leave the object closed.
    virtual int Open(const char* name, int mode);
    virtual void Close();
    virtual int64_t Read(void* buffer, int64_t size);
    virtual int ReadLine(char* buffer, int size);
    virtual bool Seek(int64_t offset, int origin);
    virtual int64_t SeekEx(int64_t offset, int origin);
    virtual bool FindLine(const char* text, char* buffer, int size);
    virtual int64_t Write(const void*, int64_t) { return 0; }
    virtual void GetTimeStamp(uint8_t record[16]);
    virtual void Hook11() {}
    virtual int64_t GetSize() const { return IsOpen() ? file_.size : -1; }
    virtual bool IsOpen() const { return file_.state >= 0; }

    static bool Exists(const char* name);
    const char* GetPath() const { return path_; }
    uint64_t GetPosition() const { return position_; }

private:
    ov::system::PFile file_;
    char path_[260] = {};
    int mode_ = 0;
    uint64_t position_ = 0;
};

// The record the engine file manager hands to the hooks: the file object in the
// first word, a start offset in the third.
struct AFileHookRecord
{
    AFileIO* file = nullptr;
    intptr_t spare = 0;
    int64_t offset = 0;
};
constexpr int V_FILE_OP_READONLY = 0;

AFileIO* AFileIOOpenHook(AFileHookRecord* record, const char* name, int flags, int64_t offset);
int64_t AFileIOReadHook(AFileHookRecord* record, void* buffer, int64_t size);
int64_t AFileIOSeekHook(AFileHookRecord* record, int64_t offset, int origin);
int AFileIOCloseHook(AFileHookRecord* record);
// Makes the engine file manager open, read, seek and close through AFileIO
// (read-only: the manager then writes nothing). Process-wide until cleared.
void InstallAFileIOHooks();

class AIniFile
{
public:
    explicit AIniFile(const char* fileName);
    void SetSection(const char* name);
    void WriteString(const char* key, const char* text);
    void WriteInt(const char* key, int value);
    void GetString(const char* key, const char* defaultText, char* buffer, int size);
    int GetInt(const char* key, int defaultValue);
    const char* GetPath() const { return path_; }

private:
    char section_[260] = {};
    char path_[260] = {};
};

}  // namespace ov::app
