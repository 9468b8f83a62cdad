/*
 * Formats each load problem once, cut at 511 characters, so the log and the stored list get the
 * same text.
 */
#include "model/model_log.h"

#include "host/base/log.h"

#include <cstdarg>
#include <cstdio>

namespace ov::model {

void LoadProblems::add(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    OV_LOG_ERROR("model", "%s", line);
    items_.push_back(line);
}

} // namespace ov::model
