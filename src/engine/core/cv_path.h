// CVPath: the engine's 260-byte path value. Joins a root with a name, pulls
// out directory, file name, title and extension, and places a texture name
// relative to the file that names it. '\' and '/' are both separators;
// comparisons are exact and case-sensitive. Texts that would not fit are cut.
#pragma once

#include <cstddef>

namespace ov::core {

class CVPath
{
public:
    static constexpr size_t CAPACITY = 260;

    CVPath() { m_text[0] = '\0'; }
    CVPath(const char* text)
    {
        m_text[0] = '\0';
        SetString(text);
    }
    CVPath(const CVPath& other) = default;

    CVPath& CopyFrom(const char* text);
    CVPath& operator=(const CVPath& other);
    CVPath& operator=(const char* text);
    // A null text leaves the path as it is.
    void SetString(const char* text);
    void Clear() { m_text[0] = '\0'; }

    void Append(const CVPath& other);
    void Append(const char* text);
    CVPath operator+(const CVPath& other) const { return Concat(other.m_text); }
    CVPath Concat(const char* text) const;

    int Equals(const CVPath& other) const { return Equals(other.m_text); }
    int Equals(const char* text) const;
    int NotEquals(const char* text) const;

    const char* GetData() const { return m_text; }
    const char* GetString() const { return m_text; }
    char* GetBuffer() { return m_text; }
    size_t GetLength() const;

    // Cuts after the FIRST '.' and appends ext: a.b.c + png -> a.png; a text
    // without '.' gets ext appended directly (abc + png -> abcpng).
    void SetExtension(const char* ext);
    CVPath GetExtension() const;
    // Up to the last separator; flag 0 keeps it, any other value drops it.
    CVPath GetDirectory(int dropSeparator) const;
    CVPath GetFileName() const;
    CVPath GetFileTitle() const;
    // This relative name placed next to the base file. A leading run of n dots
    // climbs n - 1 folders up from the base file's folder. A name that would
    // climb above the base's first folder, or that holds a ".." component,
    // gives an empty path: names from documents stay inside the data root.
    CVPath ResolveRelative(const CVPath& base) const;

private:
    char m_text[CAPACITY];
};

// True for names that would leave the data root: absolute paths, drive
// letters and ".." components.
bool CVPathEscapesRoot(const char* name);

// File name of a path text without directory and extension, in a buffer that
// the next call overwrites.
const char* GetPathTitle(const char* path);

} // namespace ov::core
