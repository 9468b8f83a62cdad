// The compiled story script file (".SD"): a 388-byte header the loader does
// not interpret, counted tables of labels, declared variables, entry points
// and one further table, then the code to the end of the file.
//
// The reader checks every count and table against the bytes it has, and
// refuses labels or entry points that point outside the code, so the
// interpreter can trust the tables it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::script {

inline constexpr size_t kScriptHeaderSize = 388;
inline constexpr size_t kScriptHeaderTextSize = 256;
inline constexpr size_t kScriptHeaderText2Size = 128;
inline constexpr size_t kScriptLabelSize = 68;
inline constexpr size_t kScriptEntrySize = 268;
inline constexpr size_t kScriptEntryExtraSize = 260;
inline constexpr size_t kScriptNameField = 64;
// More entries than a variable table holds are refused in every table.
inline constexpr int kScriptMaxTableCount = 2048;

struct ScriptFileImage
{
    std::vector<uint8_t> bytes; // the whole file
    uint32_t headerValue = 0;
    // Counts as stored (below 1: the table is absent).
    int32_t labelCount = 0, varCount = 0, entryCount = 0, extraCount = 0;
    size_t labelsAt = 0, varsAt = 0, entriesAt = 0, extrasAt = 0, codeAt = 0;

    int Labels() const { return labelCount > 0 ? labelCount : 0; }
    int Vars() const { return varCount > 0 ? varCount : 0; }
    int Entries() const { return entryCount > 0 ? entryCount : 0; }
    int Extras() const { return extraCount > 0 ? extraCount : 0; }
    const uint8_t* Code() const { return bytes.data() + codeAt; }
    size_t CodeSize() const { return bytes.size() - codeAt; }

    // Raw 64-byte name fields and their texts up to the first zero.
    const uint8_t* LabelField(int i) const { return bytes.data() + labelsAt + size_t(i) * kScriptLabelSize; }
    std::string LabelName(int i) const;
    uint32_t LabelOffset(int i) const;
    const uint8_t* VarField(int i) const { return bytes.data() + varsAt + size_t(i) * kScriptLabelSize; }
    std::string VarName(int i) const;
    int32_t VarValue(int i) const;
    uint32_t EntryNumber(int i) const;
    uint32_t EntryOffset(int i) const;
    const uint8_t* EntryExtra(int i) const;
    const uint8_t* Extra(int i) const { return bytes.data() + extrasAt + size_t(i) * kScriptEntrySize; }
    // Index of the first label with that name, -1 when none.
    int FindLabel(const std::string& name) const;
};

// Reads the tables of a script file. False (with a reason) when the file is
// shorter than its header, a count exceeds 2,048 or the bytes that follow,
// or a label or entry point lies outside the code.
bool ParseScriptFile(std::vector<uint8_t> bytes, ScriptFileImage& out, std::string* error = nullptr);

} // namespace ov::script
