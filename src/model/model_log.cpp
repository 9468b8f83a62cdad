#include "model/model_log.h"

#include <cstdarg>
#include <cstdio>

namespace ov::model {

void ModelLog(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "model: %s\n", line);
}

void LoadProblems::add(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "model: %s\n", line);
    items_.emplace_back(line);
}

} // namespace ov::model
