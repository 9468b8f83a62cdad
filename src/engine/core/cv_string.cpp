/*
 * Edits text held in a fixed buffer inside the object: plain text goes through the bounded cvtext
 * calls, which cut and terminate it, while assigning another string copies all 128 bytes.
 * Comparison and length stop at the NUL.
 */
#include "engine/core/cv_string.h"

#include "engine/core/cv_text.h"

#include <cstring>

namespace ov::core {

CVString::CVString(const char* text)
{
    cvtext::Copy(m_text, CAPACITY, text);
}

// A null text empties the string here, whereas operator= keeps the old text.
CVString& CVString::CopyFrom(const char* text)
{
    cvtext::Copy(m_text, CAPACITY, text);
    return *this;
}

CVString& CVString::operator=(const char* text)
{
    if (text != nullptr && text != m_text) {
        cvtext::Copy(m_text, CAPACITY, text);
    }
    return *this;
}

CVString& CVString::operator=(const CVString& other)
{
    if (&other != this) {
        std::memcpy(m_text, other.m_text, CAPACITY);
    }
    return *this;
}

CVString& CVString::operator+=(const char* text)
{
    // Appending a string to itself works from a copy, so "ab" becomes "abab".
    if (text == m_text) {
        CVString copy(*this);
        cvtext::Append(m_text, CAPACITY, copy.m_text);
    } else {
        cvtext::Append(m_text, CAPACITY, text);
    }
    return *this;
}

CVString CVString::operator+(const char* text) const
{
    CVString result(*this);
    result += text;
    return result;
}

bool CVString::operator==(const CVString& other) const
{
    return std::strcmp(m_text, other.m_text) == 0;
}

bool CVString::operator==(const char* text) const
{
    return std::strcmp(m_text, text != nullptr ? text : "") == 0;
}

size_t CVString::GetLength() const
{
    return std::strlen(m_text);
}

} // namespace ov::core
