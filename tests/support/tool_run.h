// Runs one of the build's command-line tools (bin/<tool>) and returns what it
// wrote to stdout; its stderr is dropped.
#pragma once

#include <string>

namespace ovtest {

std::string RunTool(const std::string& tool, const std::string& args);

} // namespace ovtest
