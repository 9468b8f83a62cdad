// Text tables: every fixed text of the interface is looked up by a 32-bit
// text id in the loaded "MESG" tables. TextData is one table (a private copy
// of its file); TextDataMgr keeps the tables newest first, so a table loaded
// later overrides the ids of an older one.
//
// "MESG" file, little-endian: 0 magic "MESG", 4 row count, 8 column count,
// 12 one word per column, then one key per row, then count x columns string
// offsets (row-major, from the start of the file) of NUL-terminated
// Shift-JIS strings. Only column 0 is looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ov::ui {

constexpr uint32_t TEXT_ID_KEY_HELP = 0x1FD80EEFu;
// The built-in key-help line answered for TEXT_ID_KEY_HELP (Shift-JIS).
extern const char* const KeyHelpText;

class TextData
{
public:
    TextData() = default;
    ~TextData() { Empty(); }
    TextData(const TextData&) = delete;
    TextData& operator=(const TextData&) = delete;

    // Copies the file and indexes it. A file that is not a sound table
    // (wrong magic, arrays outside the data) stays empty and logs one line;
    // null data leaves the table empty silently. True when the table holds
    // its rows.
    bool Read(const uint8_t* data, size_t size, const char* name);
    // Column 0 of the first row with the key, or null.
    const char* GetText(uint32_t key) const;
    void Empty();

    int GetCount() const { return count; }
    int GetColumns() const { return columns; }
    const char* GetName() const { return name; }
    // Row i, column j (null outside the table): for tools that list a table.
    uint32_t GetKey(int i) const;
    const char* GetCell(int i, int j) const;
    uint32_t GetColumnWord(int j) const;

    TextData* prev = nullptr;
    TextData* next = nullptr;

private:
    char* name = nullptr;
    uint8_t* data = nullptr;
    size_t size = 0;
    int count = 0;
    int columns = 0;
    size_t keysAt = 0, offsetsAt = 0, columnWordsAt = 0;
};

class TextDataMgr
{
public:
    TextDataMgr() = default;
    ~TextDataMgr() { Clear(); }
    TextDataMgr(const TextDataMgr&) = delete;
    TextDataMgr& operator=(const TextDataMgr&) = delete;

    TextData* Load(const uint8_t* data, size_t size, const char* name);
    const char* GetText(uint32_t id) const;
    void Remove(TextData* table);
    void Clear();
    TextData* GetHead() const { return head; }

private:
    TextData* head = nullptr;
};

void CreateTextDataMgr();
TextDataMgr* GetTextDataMgr();
void DestroyTextDataMgr();

// Reads a whole table file from the data root (as the game document does at
// start-up with "/MES/SYS.DAT") into the manager; false when the file is
// missing or the manager does not exist.
bool LoadTextTableFile(const char* path, const char* name);

// Writes a one-column "MESG" file of (id, Shift-JIS text) rows, in order:
// the text-table compiler and the tests build tables with it.
std::vector<uint8_t> EncodeTextTable(const std::vector<std::pair<uint32_t, std::string>>& rows);

}  // namespace ov::ui
