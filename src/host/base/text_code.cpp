// iconv behind TextCode (see text_code.h).
#include "host/base/text_code.h"

#include <cerrno>
#include <iconv.h>

namespace ov {
namespace {

const char* CodeName(TextCode code)
{
    switch (code) {
    case TextCode::Utf8:
        return "UTF-8";
    case TextCode::Cp932:
        return "CP932";
    case TextCode::Utf32Le:
        return "UTF-32LE";
    }
    return "UTF-8";
}

// Runs the conversion; on a failing sequence either skips one byte (lossy)
// or stops and describes it.
bool Run(TextCode to, TextCode from, std::string_view in, std::string& out, std::string* error, bool lossy)
{
    out.clear();
    iconv_t cd = iconv_open(CodeName(to), CodeName(from));
    // iconv_open reports failure as (iconv_t)-1, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (error)
            *error = std::string("no conversion from ") + CodeName(from) + " to " + CodeName(to);
        return false;
    }
    // iconv takes a non-const pointer but does not write to the input.
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char buf[512];
    bool ok = true;
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof buf;
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        // Appended before the result is checked, because a failing call may already have converted
        // some text; this keeps `out` complete up to the bad byte.
        out.append(buf, size_t(op - buf));
        // E2BIG only means `buf` is full. iconv has moved `ip` and `il` past what it converted, so
        // the next turn carries on from there.
        if (r != size_t(-1) || errno == E2BIG)
            continue;
        if (lossy) {
            // iconv leaves `ip` at the start of the failing sequence. A three-byte UTF-8 character
            // with no CP932 form takes three turns, as its two remaining bytes fail one by one.
            ++ip;
            --il;
            continue;
        }
        if (error) {
            const std::string at = std::to_string(size_t(ip - in.data()));
            if (errno == EINVAL)
                *error = std::string(CodeName(from)) + " text ends inside a character at byte " + at;
            else
                *error = "byte " + at + " of the " + CodeName(from) + " text is not valid or has no " +
                         CodeName(to) + " form";
        }
        ok = false;
        break;
    }
    if (ok) {
        // Flush any shift state of the target.
        char* op = buf;
        size_t ol = sizeof buf;
        iconv(cd, nullptr, nullptr, &op, &ol);
        out.append(buf, size_t(op - buf));
    }
    iconv_close(cd);
    return ok;
}

} // namespace

// `in` must not view the storage of `out`, which Run clears before it reads.
bool ConvertText(TextCode to, TextCode from, std::string_view in, std::string& out, std::string* error)
{
    return Run(to, from, in, out, error, false);
}

std::string ConvertTextLossy(TextCode to, TextCode from, std::string_view in)
{
    std::string out;
    // The result is ignored: if iconv offers no such conversion, the answer is an empty string.
    Run(to, from, in, out, nullptr, true);
    return out;
}

} // namespace ov
