/*
 * Edits and splits file paths held in a fixed buffer. The setters and appenders change the object
 * in place, while the queries leave it alone and return new paths by value. Folder and file name
 * part at the last '\' or '/'. Relative names are checked for escapes before they are joined to a
 * base, and a refused one is logged and comes back as an empty path.
 */
#include "engine/core/cv_path.h"

#include "engine/core/cv_text.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>

namespace ov::core {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Index of the last separator, or -1.
long LastSeparator(const char* text)
{
    // Stays -1 without a separator, so callers that add 1 start at index 0 and take the whole text
    // as the file name.
    long last = -1;
    for (long i = 0; text[i] != '\0'; ++i) {
        if (IsSeparator(text[i])) {
            last = i;
        }
    }
    return last;
}

} // namespace

CVPath& CVPath::CopyFrom(const char* text)
{
    cvtext::Copy(m_text, CAPACITY, text);
    return *this;
}

CVPath& CVPath::operator=(const CVPath& other)
{
    if (&other != this) {
        std::memcpy(m_text, other.m_text, CAPACITY);
    }
    return *this;
}

CVPath& CVPath::operator=(const char* text)
{
    if (text != m_text) {
        SetString(text);
    }
    return *this;
}

void CVPath::SetString(const char* text)
{
    if (text != nullptr) {
        cvtext::Copy(m_text, CAPACITY, text);
    }
}

void CVPath::Append(const CVPath& other)
{
    if (&other != this) {
        cvtext::Append(m_text, CAPACITY, other.m_text);
    }
}

void CVPath::Append(const char* text)
{
    if (text != m_text) {
        cvtext::Append(m_text, CAPACITY, text);
    }
}

CVPath CVPath::Concat(const char* text) const
{
    CVPath result(*this);
    result.Append(text);
    return result;
}

int CVPath::Equals(const char* text) const
{
    return text != nullptr && std::strcmp(m_text, text) == 0 ? 1 : 0;
}

int CVPath::NotEquals(const char* text) const
{
    return text == nullptr || std::strcmp(m_text, text) != 0 ? 1 : 0;
}

size_t CVPath::GetLength() const
{
    return std::strlen(m_text);
}

void CVPath::SetExtension(const char* ext)
{
    char* dot = std::strchr(m_text, '.');
    if (dot != nullptr) {
        dot[1] = '\0';
    }
    cvtext::Append(m_text, CAPACITY, ext);
}

CVPath CVPath::GetExtension() const
{
    // The last dot counts here, the first in SetExtension and GetFileTitle: a.b.c has the
    // extension c but the title a.
    const char* dot = std::strrchr(m_text, '.');
    return CVPath(dot != nullptr ? dot + 1 : "");
}

CVPath CVPath::GetDirectory(int dropSeparator) const
{
    CVPath result;
    long sep = LastSeparator(m_text);
    if (sep >= 0) {
        // In data/obj/a.x the separator is at index 8: nine characters give data/obj/, eight give
        // data/obj.
        size_t n = static_cast<size_t>(sep) + (dropSeparator != 0 ? 0 : 1);
        std::memcpy(result.m_text, m_text, n);
        result.m_text[n] = '\0';
    }
    return result;
}

CVPath CVPath::GetFileName() const
{
    return CVPath(m_text + (LastSeparator(m_text) + 1));
}

CVPath CVPath::GetFileTitle() const
{
    CVPath result = GetFileName();
    char* dot = std::strchr(result.m_text, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    return result;
}

CVPath CVPath::ResolveRelative(const CVPath& base) const
{
    size_t dots = 0;
    while (m_text[dots] == '.') {
        ++dots;
    }
    const char* rest = m_text + dots;
    // The leading dots and one separator after them are skipped, since a name starting with a
    // separator would be refused as absolute. So ../t.png is checked as t.png, while ../../t.png
    // is checked as ../t.png and refused.
    if (CVPathEscapesRoot(rest + (IsSeparator(rest[0]) ? 1 : 0))) {
        ov::Log(ov::LogLevel::Warning, "path", "CVPath: refused \"%s\" relative to \"%s\"", m_text,
                base.m_text);
        return CVPath();
    }
    CVPath result(base);
    long cut;
    if (dots == 0) {
        cut = LastSeparator(result.m_text) + 1;
    } else {
        // Walk back over `dots` separators; the rest replaces everything from
        // the last of them on.
        cut = static_cast<long>(std::strlen(result.m_text));
        // For ../t.png against data/obj/a.x, two dots move cut from the end to index 8, then to 4.
        // That leaves data, and the rest brings its own separator: data/t.png.
        for (size_t found = 0; found < dots; ++found) {
            do {
                --cut;
            } while (cut >= 0 && !IsSeparator(result.m_text[cut]));
            if (cut < 0) {
                ov::Log(ov::LogLevel::Warning, "path", "CVPath: \"%s\" climbs above \"%s\"", m_text,
                        base.m_text);
                return CVPath();
            }
        }
    }
    result.m_text[cut] = '\0';
    result.Append(dots == 0 ? m_text : rest);
    return result;
}

bool CVPathEscapesRoot(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    if (IsSeparator(name[0]) || (name[0] != '\0' && name[1] == ':')) {
        return true;
    }
    const char* part = name;
    // The terminator closes a component too, so a trailing .. is found. Only a component of
    // exactly two dots counts: a/../b is refused, a..b passes.
    for (const char* p = name;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') {
                return true;
            }
            if (*p == '\0') {
                return false;
            }
            part = p + 1;
        }
    }
}

const char* GetPathTitle(const char* path)
{
    static CVPath title;
    // The new title is built in full before the static buffer is overwritten, so path may point
    // into the previous result.
    title = CVPath(path).GetFileName();
    // The C runtime's splitter ends the name at its last '.'.
    char* dot = std::strrchr(title.GetBuffer(), '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    return title.GetString();
}

} // namespace ov::core
