// The diagnostic log (see log.h). Each line is built whole and written with a
// single call, so lines of different threads do not interleave.
#include "host/base/log.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ov {
namespace {

// Lies below every LogLevel value (Debug is 0), so it marks a threshold nobody has set or read
// from the environment yet.
constexpr int kThresholdUnread = -1;
std::atomic<int> g_threshold{kThresholdUnread};

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

// `text` need not end in a null at `length`: LogText passes slices of a longer string, so only the
// count bounds the reads.
void Emit(LogLevel level, const char* area, const char* text, size_t length)
{
    // Line breaks at either end are dropped; inner ones become spaces.
    while (length > 0 && (*text == '\n' || *text == '\r')) {
        ++text;
        --length;
    }
    // A text made only of line breaks shrinks to length 0 and still writes a line holding just the
    // area and level.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    std::string line = area && *area ? area : "ostrevan";
    line += ": ";
    line += LevelName(level);
    line += ": ";
    for (size_t i = 0; i < length; ++i)
        line += (text[i] == '\n' || text[i] == '\r') ? ' ' : text[i];
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

// `level` may be null to test a name only. On failure `*level` stays untouched, which LogThreshold
// relies on to keep its Warning default.
bool ParseLogLevel(const char* name, LogLevel* level)
{
    static const struct
    {
        const char* name;
        LogLevel level;
    } names[] = {{"debug", LogLevel::Debug},
                 {"info", LogLevel::Info},
                 {"warning", LogLevel::Warning},
                 {"warn", LogLevel::Warning},
                 {"error", LogLevel::Error}};
    if (!name)
        return false;
    for (const auto& n : names) {
        if (strcasecmp(name, n.name) == 0) {
            if (level)
                *level = n.level;
            return true;
        }
    }
    return false;
}

LogLevel LogThreshold()
{
    int t = g_threshold.load(std::memory_order_relaxed);
    if (t == kThresholdUnread) {
        LogLevel level = LogLevel::Warning;
        ParseLogLevel(std::getenv("OSTREVAN_LOG"), &level);
        int expected = kThresholdUnread;
        // Stores only while the value is still unread. If another thread called SetLogThreshold in
        // between, the exchange fails and the reload below picks up that thread's level instead of
        // overwriting it.
        g_threshold.compare_exchange_strong(expected, int(level));
        t = g_threshold.load(std::memory_order_relaxed);
    }
    return LogLevel(t);
}

void SetLogThreshold(LogLevel level)
{
    g_threshold.store(int(level), std::memory_order_relaxed);
}

void LogV(LogLevel level, const char* area, const char* format, va_list args)
{
    if (!LogEnabled(level))
        return;
    char small[512];
    va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy. Each path out of
    // here must end that copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format ? format : "", args);
    if (n < 0) {
        va_end(again);
        Emit(level, area, "(bad log format)", 16);
        return;
    }
    // `n` leaves out the terminator: 511 characters still fit in `small`, while 512 go on to a
    // 513-byte string of which 512 are emitted. A null format gives n = 0 and so ends here.
    if (size_t(n) < sizeof small) {
        va_end(again);
        Emit(level, area, small, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    Emit(level, area, big.data(), size_t(n));
}

void Log(LogLevel level, const char* area, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(level, area, format, args);
    va_end(args);
}

void LogText(LogLevel level, const char* area, const char* text)
{
    if (!text || !LogEnabled(level))
        return;
    const char* start = text;
    // The terminator counts as a line end, so a last line without a break is written too.
    // "a\r\n\r\nb" gives two lines: "a" (Emit drops its '\r') and "b"; the lone '\r' between them
    // is skipped as empty.
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            if (p > start && !(p - start == 1 && *start == '\r'))
                Emit(level, area, start, size_t(p - start));
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
}

} // namespace ov
