#include "model/model_log.h"

#include <cstdarg>
#include <cstdio>

namespace ov::model {

namespace {
std::string LogLine(const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::fprintf(stderr, "model: %s\n", line);
    return line;
}
} // namespace

void ModelLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogLine(format, args);
    va_end(args);
}

void LoadProblems::add(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    items_.push_back(LogLine(format, args));
    va_end(args);
}

} // namespace ov::model
