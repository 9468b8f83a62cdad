// Text conversion between UTF-8 (our sources, the host's windows) and code
// page 932 (Shift-JIS, the game's own text), through the C library's iconv.
// It lives in the host layer because the host's dialogs convert the game's
// text for display.
#pragma once

#include <string>
#include <string_view>

namespace ov {

enum class TextCode
{
    Utf8,
    Cp932,
    Utf32Le,
};

// Converts all of `in`. False when a byte sequence is not valid in `from`,
// has no form in `to`, or is cut off at the end; `error` (when given) then
// says which and at which byte offset, and `out` holds what converted before it.
bool ConvertText(TextCode to, TextCode from, std::string_view in, std::string& out,
                 std::string* error = nullptr);

// For display only: bytes that do not convert are dropped.
std::string ConvertTextLossy(TextCode to, TextCode from, std::string_view in);

inline bool Utf8ToCp932(std::string_view utf8, std::string& sjis, std::string* error = nullptr)
{
    return ConvertText(TextCode::Cp932, TextCode::Utf8, utf8, sjis, error);
}
inline bool Cp932ToUtf8(std::string_view sjis, std::string& utf8, std::string* error = nullptr)
{
    return ConvertText(TextCode::Utf8, TextCode::Cp932, sjis, utf8, error);
}

} // namespace ov
