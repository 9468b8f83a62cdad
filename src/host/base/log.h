// The one diagnostic log of the program and its libraries: stderr, one line
// per call, "area: level: message". Libraries never print on stdout (tools
// print their results there). It lives in the host layer so that the host's
// own stand-ins (OutputDebugStringA among them) can use it too.
//
// Only warnings and errors are written unless the environment asks for more:
// OSTREVAN_LOG=debug (or info, warning, error) sets the lowest level written.
#pragma once

#include <cstdarg>

namespace ov {

enum class LogLevel
{
    Debug,
    Info,
    Warning,
    Error,
};

// The lowest level written: from OSTREVAN_LOG when it names a level (read on
// first use), Warning otherwise. Tests and tools may set it.
LogLevel LogThreshold();
void SetLogThreshold(LogLevel level);
inline bool LogEnabled(LogLevel level)
{
    return level >= LogThreshold();
}
// Parses a level's name (debug, info, warning, error; case-insensitive).
bool ParseLogLevel(const char* name, LogLevel* level);

// printf-style. Line breaks at the ends of the message are dropped and inner
// ones become spaces, so every call is exactly one line.
void Log(LogLevel level, const char* area, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogV(LogLevel level, const char* area, const char* format, va_list args);

// Free text (the debug-string stand-in): one line for each non-empty line of it.
void LogText(LogLevel level, const char* area, const char* text);

// Short forms for the common levels.
#define OV_LOG_ERROR(area, ...) ::ov::Log(::ov::LogLevel::Error, area, __VA_ARGS__)
#define OV_LOG_WARN(area, ...) ::ov::Log(::ov::LogLevel::Warning, area, __VA_ARGS__)
#define OV_LOG_INFO(area, ...) ::ov::Log(::ov::LogLevel::Info, area, __VA_ARGS__)
#define OV_LOG_DEBUG(area, ...) ::ov::Log(::ov::LogLevel::Debug, area, __VA_ARGS__)

} // namespace ov
