// One-line diagnostics of the application frame (stderr). Tests may install a
// sink that receives every line as well.
#pragma once

#include <string>

namespace ov::app {

void AppLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every later line is also handed to the sink (null: none).
void SetAppLogSink(void (*sink)(const std::string& line));

}  // namespace ov::app
