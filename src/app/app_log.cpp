/*
 * Formats one line printf-style and passes it to the info log, then to the sink if one is set.
 */
#include "app/app_log.h"
#include "host/base/log.h"

#include <cstdarg>
#include <cstdio>

namespace ov::app {

namespace {
void (*g_sink)(const std::string&) = nullptr;
}

void AppLog(const char* format, ...)
{
    // Longer text is cut to 511 characters.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OV_LOG_INFO("app", "%s", text);
    if (g_sink)
        g_sink(text);
}

void SetAppLogSink(void (*sink)(const std::string& line))
{
    g_sink = sink;
}

}  // namespace ov::app
