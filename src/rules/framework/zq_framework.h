// The engine's small framework: the application record with the engine main
// window, a window wrapper that dispatches numbered messages to virtual
// handlers, a read-only file, an error object and two random helpers. Nothing
// here talks to a real window system: windows, messages and files go through
// the platform layer's emulation.
#pragma once

#include "host/win32_types.h"
#include "system/p_file.h"

#include <cstdint>
#include <string>

namespace ov::rules {

class KVORMainWindow;

// The process-wide application record.
struct zqCApp
{
    uint32_t instance = 0;
    KVORMainWindow* m_mainwin = nullptr;
    // The application window's handle: where the engine window's posts and
    // sends go (set by the application frame).
    int appWindow = 0;
};
extern zqCApp App;

KVORMainWindow* GetAppMainWin();

// The four words of a message as the handlers see it.
struct zqCMessage
{
    uint32_t message = 0;
    uint32_t wparam = 0;
    uint32_t lparam = 0;
    int32_t result = 0;
    zqCMessage(uint32_t m, uint32_t w, uint32_t l) : message(m), wparam(w), lparam(l) {}
};

inline constexpr uint32_t WM_NOTIFY_CODE = 78;
inline constexpr uint32_t WM_COMMAND_CODE = 273;

class zqCWin
{
public:
    // The name is copied, at most 63 characters.
    explicit zqCWin(const char* name);
    virtual ~zqCWin();
    zqCWin(const zqCWin&) = delete;
    zqCWin& operator=(const zqCWin&) = delete;

    virtual int handleOp() { return 0; }
    virtual int postMessage(uint32_t msg, WPARAM wparam, LPARAM lparam);
    virtual int sendMessage(uint32_t msg, WPARAM wparam, LPARAM lparam);
    virtual bool isWindow() const { return handle_ != 0; }
    virtual int onMessage(zqCMessage&) { return 0; }
    virtual int onCommand(zqCMessage&, int /*id*/, int /*code*/) { return 0; }
    virtual int onNotify(zqCMessage&, uint32_t /*wparam*/, uint32_t /*lparam*/) { return 0; }

    // WM_NOTIFY -> onNotify, WM_COMMAND -> onCommand (id, code), else onMessage.
    int dispatch(zqCMessage& record);
    // dispatch; the record's result when handled, else 0.
    int windowProc(zqCMessage& record);

    const char* name() const { return name_; }
    int handle() const { return handle_; }
    void setHandle(int h) { handle_ = h; }

protected:
    bool isAppWindow_ = false;
    int handle_ = 0;
    char name_[64] = {};
    uint32_t user_ = 0;
};

class zqCMainWin : public zqCWin
{
public:
    explicit zqCMainWin(const char* name) : zqCWin(name) {}
    int onMessage(zqCMessage&) override { return 0; }
};

// The application window's procedure offers every message here first; 0
// when there is no engine window or it did not handle the message.
int ForwardToMainWindow(int window, uint32_t msg, WPARAM wparam, LPARAM lparam);

// A read-only file over the platform file record.
class zqCFile
{
public:
    zqCFile() = default;
    zqCFile(const char* path, int mode) { open(path, mode); }
    virtual ~zqCFile();
    zqCFile(const zqCFile&) = delete;
    zqCFile& operator=(const zqCFile&) = delete;

    // Mode 0 opens for reading; any other mode is refused (warning, stays closed).
    bool open(const char* path, int mode);
    bool isOpen() const { return file_.state == 0; }
    // Bytes copied (0 when the range passes the end; the position then stays).
    virtual int64_t read(void* buffer, int64_t n);
    virtual int64_t write(const void* buffer, int64_t n);
    // Origin 0 start, 1 position, 2 end; the new position (0 when closed or a bad origin).
    virtual int64_t seek(int64_t offset, int origin);
    int64_t size();
    // A 32-bit length and its bytes; the bytes consumed (0 when short).
    int64_t readString(std::string& out);
    // Answers true: the tables may come from the packs, which a disk test cannot see.
    static bool exists(const char*) { return true; }

private:
    ov::system::PFile file_;
    int64_t position_ = 0;
};

class zqCError
{
public:
    zqCError(int code, const char* title) : title_(title ? title : ""), code_(code) {}
    virtual ~zqCError() = default;
    virtual void showMessage(void* window, const char* text);
    void showFileError(void* window);
    static const char* fileErrorText(int code);
    int code() const { return code_; }

private:
    std::string title_;
    int code_;
};

void SeedRandomFromTime();
// lo + rand() % n with n = hi - lo + 1 (0xFFFF when that is 0).
int RandomBetween(int lo, int hi);

} // namespace ov::rules
