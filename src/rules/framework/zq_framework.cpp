// The engine framework.
#include "rules/framework/zq_framework.h"

#include "engine/core/c_rand.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "model/game_document.h"
#include "rules/framework/engine_window.h"
#include "system/p_message.h"
#include "system/p_window_calls.h"

#include <chrono>
#include <cstring>

using namespace ov::system;
using namespace ov::core;

namespace ov::rules {

zqCApp App;

KVORMainWindow* GetAppMainWin()
{
    return App.m_mainwin;
}

zqCWin::zqCWin(const char* name)
{
    // A name that fills the count gets no terminator from strncpy, so the last byte of name_ must
    // already be zero.
    if (name)
        std::strncpy(name_, name, sizeof name_ - 1);
}

zqCWin::~zqCWin()
{
    handle_ = 0;
}

int zqCWin::postMessage(uint32_t msg, WPARAM wparam, LPARAM lparam)
{
    p_post_message(handle_, msg, wparam, lparam);
    return 0;
}

int zqCWin::sendMessage(uint32_t msg, WPARAM wparam, LPARAM lparam)
{
    p_send_message(handle_, msg, wparam, lparam);
    return 0;
}

// Notifications and commands go to handlers of their own, the rest to onMessage. A command's
// wparam is split into its low and high 16 bits: 0x00010064 gives 100 and 1.
int zqCWin::dispatch(zqCMessage& r)
{
    if (r.message == WM_NOTIFY_CODE)
        return onNotify(r, r.wparam, r.lparam);
    if (r.message == WM_COMMAND_CODE)
        return onCommand(r, int(r.wparam & 0xFFFF), int(r.wparam >> 16));
    return onMessage(r);
}

int zqCWin::windowProc(zqCMessage& r)
{
    // The record's result counts only when the handler returns nonzero; otherwise the answer is 0.
    return dispatch(r) ? r.result : 0;
}

int ForwardToMainWindow(int, uint32_t msg, WPARAM wparam, LPARAM lparam)
{
    if (!App.m_mainwin)
        return 0;
    zqCMessage r(msg, uint32_t(wparam), uint32_t(lparam));
    return App.m_mainwin->windowProc(r);
}

// --- zqCFile ---

zqCFile::~zqCFile()
{
    if (file_.state == 0)
        p_file_close(&file_);
}

// Closes a file that is still open and resets state and position before testing the mode, so a
// refused mode leaves the object closed. Mode 0 is the one accepted.
bool zqCFile::open(const char* path, int mode)
{
    if (file_.state == 0)
        p_file_close(&file_);
    file_.state = -1;
    position_ = 0;
    if (mode != 0) {
        OV_LOG_ERROR("rules", "zqCFile::READ_ONLY以外！！！");
        return false;
    }
    return p_file_open(&file_, path, 0) == 0;
}

int64_t zqCFile::read(void* buffer, int64_t n)
{
    if (file_.state != 0 || n < 0)
        return 0;
    // The platform read is given the position on each call; the object keeps it and moves it by
    // the count returned, so the next read goes on from there.
    int64_t got = p_file_read(&file_, buffer, n, position_);
    position_ += got;
    return got;
}

int64_t zqCFile::write(const void*, int64_t)
{
    OV_LOG_ERROR("rules", "zqCFile::READ_ONLY以外！！！ write");
    return 0;
}

// Origins 0, 1 and 2 count from the start, the current position and the file's end. A closed file
// or another origin returns 0 and moves nothing.
int64_t zqCFile::seek(int64_t offset, int origin)
{
    if (file_.state != 0)
        return 0;
    switch (origin) {
    case 0:
        position_ = offset;
        break;
    case 1:
        position_ += offset;
        break;
    case 2:
        position_ = file_.size + offset;
        break;
    default:
        return 0;
    }
    return position_;
}

// Seeks to the end to learn the size and then puts the position back, so a following read is not
// disturbed. A closed file gives 0.
int64_t zqCFile::size()
{
    int64_t here = position_;
    int64_t end = seek(0, 2);
    position_ = here;
    return end;
}

// A four-byte length comes before the text. The result counts both: a length of 5 returns 9, and
// an empty string returns 4, which tells it apart from the 0 of a failed read. On failure the
// output string is left as it was.
int64_t zqCFile::readString(std::string& out)
{
    uint8_t len[4];
    if (read(len, 4) != 4)
        return 0;
    int64_t n = int64_t(ov::LoadU32(len));
    std::string s(size_t(n > 0 && n < (int64_t(1) << 30) ? n : 0), '\0');
    if (!s.empty() && read(s.data(), int64_t(s.size())) != int64_t(s.size())) {
        position_ -= 4;
        return 0;
    }
    out = s;
    return n + 4;
}

// --- zqCError ---

void zqCError::showMessage(void* window, const char* text)
{
    p_message_box(window, text, title_.c_str(), 0);
}

const char* zqCError::fileErrorText(int code)
{
    switch (code) {
    case 0:
        return "ファイルのオープンに失敗しました";
    case 1:
        return "ファイルの読み込みに失敗しました";
    case 2:
        return "ファイルの書き込みに失敗しました";
    case 3:
        return "ファイルのシークに失敗しました";
    case 4:
        return "ファイルのクローズに失敗しました";
    default:
        return "ファイルエラーが発生しました";
    }
}

void zqCError::showFileError(void* window)
{
    showMessage(window, fileErrorText(code_));
}

void SeedRandomFromTime()
{
    // The millisecond count is cut to unsigned; calls within the same millisecond pass the same
    // seed.
    ov::core::CSrandClock(unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count()));
}

// Both ends can come up: 3 to 5 gives a count of 3, remainders 0 to 2, and so 3, 4 or 5. The count
// is taken in 64 bits because hi - lo can overflow an int.
int RandomBetween(int lo, int hi)
{
    int64_t n = int64_t(hi) - lo + 1;
    // With hi one below lo the count is 0, which the remainder below cannot divide by.
    if (n == 0)
        n = 0xFFFF;
    uint32_t m = uint32_t(n);
    // The full int range counts 2^32 values, which is 0 once cut to 32 bits.
    if (m == 0)
        m = 0xFFFF;
    return int(int64_t(lo) + int64_t(uint32_t(ov::core::CRand()) % m));
}

} // namespace ov::rules
