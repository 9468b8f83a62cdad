// CVScript: the engine's parameter document. An ordered list of elements,
// each a slash-separated path ("Particle/#0/texture_path") with an ordered
// list of numbers and an ordered list of texts. Filled from a text form
// (Parse), a binary form (ReadBinary) or a CSV table (ParseCSV, one element
// "#row#col" per cell). Lookups by path take the first matching element.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_string.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::core {

// Limits of the text reader: label levels, bytes per label or key, bytes per
// value text and per joined path. Longer labels, values and paths are cut.
constexpr int SCRIPT_LABELCOUNT_MAX = 16;
constexpr int SCRIPT_LABEL_MAX = 255;
constexpr int SCRIPT_STR_MAX = 512;

// Magic of the binary form (24 bytes, no terminator).
constexpr char SCRIPT_BINARY_MAGIC[] = "Kovalyn8_ScriptBinary1.0";
constexpr size_t SCRIPT_BINARY_MAGIC_SIZE = 24;

class CVScriptParam : public CVListBase
{
public:
    explicit CVScriptParam(float value) : m_value(value) {}
    float m_value;
};

class CVScriptString : public CVListBase
{
public:
    explicit CVScriptString(const char* text) : m_text(text) {}
    CVString m_text;
};

class CVScriptElement : public CVListBase
{
public:
    CVScriptElement() : CVListBase(-1) {}
    // Deletes all numbers and texts; the name stays.
    void Release() override;

    void SetName(const char* name) { m_name = name; }
    const char* GetName() const { return m_name.GetString(); }
    void AddFloat(float value);
    void AddString(const char* text);
    float GetFloat(int32_t index, float def) const;
    const char* GetString(int32_t index) const;
    int32_t GetFloatCount() const { return m_params.GetCount(); }
    int32_t GetStringCount() const { return m_strings.GetCount(); }

private:
    CVString m_name;
    CVList m_params;
    CVList m_strings;
};

class CVScript
{
public:
    CVScript() = default;
    virtual ~CVScript();
    CVScript(const CVScript&) = delete;
    CVScript& operator=(const CVScript&) = delete;

    void Clear() { m_elements.RemoveAll(-1); }

    // Text form through the resource manager; 0 when the file is missing.
    int LoadText(const char* path);
    // Appends the elements of a text document of `length` bytes (reading
    // stops early at a NUL). The text reader never fails; returns 1.
    int Parse(const char* text, size_t length);
    int Parse(const char* text);
    // Text form, falling back to the binary form under the ".bin" name.
    int Load(const char* path, int writeBinary);

    // Binary form from a disk path; 0 when missing or damaged (the document
    // is then unchanged).
    int ReadBinary(const char* path);
    int ReadBinaryFromMemory(const uint8_t* data, size_t size);
    int WriteBinary(const char* path) const;
    void WriteBinaryToMemory(std::vector<uint8_t>& out) const;

    // CSV form through the resource manager; 0 when the file is missing.
    int LoadCSV(const char* path);
    // Replaces the document with the cells of a CSV table of `length` bytes.
    void ParseCSV(const char* data, size_t length);
    CVScriptElement* FindCell(int row, int column) const;
    float GetCellFloat(int row, int column, float def) const;
    const char* GetCellString(int row, int column) const;
    int FindCellByText(const char* text, int* row, int* column) const;

    CVScriptElement* FindElement(const char* path) const { return FindElementFrom(path, nullptr); }
    // Searches from `start` itself (null: the first element) to the end.
    CVScriptElement* FindElementFrom(const char* path, CVScriptElement* start) const;
    void AddElement(CVScriptElement* element) { m_elements.AddTail(element); }
    float GetFloat(const char* path, int32_t index, float def) const;
    const char* GetString(const char* path, int32_t index) const;

    CVScriptElement* GetFirstElement() const { return static_cast<CVScriptElement*>(m_elements.GetFirst()); }
    static CVScriptElement* NextElement(const CVScriptElement* e)
    {
        return static_cast<CVScriptElement*>(e->GetNext());
    }
    int32_t GetElementCount() const { return m_elements.GetCount(); }

private:
    CVList m_elements;
};

} // namespace ov::core
