/*
 * Formats each noted call as one line, stores it, then hands it to the sink if one is set.
 */
#include "script/script_trace_output.h"

#include "host/base/text_code.h"

#include <cstdio>

namespace ov::script {

std::string ScriptTraceOutput::Quote(const std::string& sjis)
{
    const std::string utf8 = ConvertTextLossy(TextCode::Utf8, TextCode::Cp932, sjis);
    std::string s = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (c == '\n') {
            // A line break is escaped so that a call stays on one line.
            s += "\\n";
        } else if (uint8_t(c) < 0x20) {
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be escaped as control characters.
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", uint8_t(c));
            s += b;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

void ScriptTraceOutput::Note(const char* op, std::initializer_list<ScriptArg> args)
{
    std::string line = std::to_string(frame_) + " " + op;
    for (const ScriptArg& a : args)
        line += " " + (a.isText ? Quote(a.text) : std::to_string(a.number));
    lines_.push_back(line);
    if (sink_)
        sink_(line);
}

} // namespace ov::script
