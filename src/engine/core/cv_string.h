// CVString: the engine's 128-byte value string for names and labels. No heap,
// no stored length; copied, passed and returned by value. Texts longer than
// 127 bytes are cut to fit.
#pragma once

#include <cstddef>

namespace ov::core {

class CVString
{
public:
    static constexpr size_t CAPACITY = 128;

    CVString() { m_text[0] = '\0'; }
    CVString(const char* text);
    CVString(const CVString& other) = default;

    CVString& CopyFrom(const char* text);
    // A null text, or the string's own buffer, leaves the text as it is.
    CVString& operator=(const char* text);
    CVString& operator=(const CVString& other);

    CVString& operator+=(const char* text);
    CVString& operator+=(const CVString& other) { return *this += other.m_text; }
    CVString operator+(const char* text) const;
    CVString operator+(const CVString& other) const { return *this + other.m_text; }

    bool operator==(const CVString& other) const;
    bool operator!=(const CVString& other) const { return !(*this == other); }
    // A null text compares equal to the empty string.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    const char* GetString() const { return m_text; }
    const char* GetData() const { return m_text; }
    char* GetBuffer() { return m_text; }
    size_t GetLength() const;

private:
    char m_text[CAPACITY];
};

} // namespace ov::core
