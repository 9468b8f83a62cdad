// Text tables: reader, lookups and the manager's list.
#include "engine/ui/text_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/data_file.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "system/media_links.h"

using namespace ov::core;

namespace ov::ui {

// "   <ICN0>決定<SP20><ICN1>戻る..." in Shift-JIS.
const char* const KeyHelpText =
    "   "
    "<ICN0>\x8C\x88\x92\xE8<SP20><ICN1>\x96\xDF\x82\xE9<SP20><ICN2>\x8F\xDA\x8D\xD7<SP20><ICN3>"
    "\x95\xD2\x90\xAC\x83\x81\x83j\x83\x85\x81[<SP20><ICN4>\x8D\x80\x96\xDA\x91I\x91\xF0<SP20><ICN5>"
    "\x8D\x82\x93x\x90\xD8\x91\xD6<SP20><ICN11>\x95\x90\x91\x95\x83p\x83"
    "b\x83N\x95\xCF\x8DX";

namespace {

// Four bytes each for the "MESG" mark, the row count and the column count. After them come the
// column words, the row keys, one string offset per cell and the strings.
constexpr size_t MESG_HEADER = 12;

TextDataMgr* g_textDataMgr = nullptr;

} // namespace

// Zero counts make each lookup fail its range test, so an emptied table can still be asked for
// texts.
void TextData::Empty()
{
    std::free(name);
    std::free(data);
    name = nullptr;
    data = nullptr;
    size = 0;
    count = 0;
    columns = 0;
    keysAt = offsetsAt = columnWordsAt = 0;
}

// Keeps its own copy of the bytes, so the caller may drop its buffer. The counts are stored only
// after every check has passed; until then, and after a failure, the table behaves as an empty
// one.
bool TextData::Read(const uint8_t* bytes, size_t n, const char* tableName)
{
    Empty();
    if (!bytes)
        return false;
    const char* shown = tableName ? tableName : "";
    name = strdup(shown);
    // An empty input still asks for one byte, because malloc(0) may return null and would look
    // like a lack of memory.
    data = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!name || !data) {
        Empty();
        return false;
    }
    std::memcpy(data, bytes, n);
    size = n;
    auto fail = [&](const char* why) {
        ov::Log(ov::LogLevel::Error, "text", "Can't Read TextData : %s , %zu (%s)", shown, n, why);
        count = columns = 0;
        return false;
    };
    if (n < MESG_HEADER || std::memcmp(data, "MESG", 4) != 0)
        return fail("no MESG header");
    // Held in 64 bits so that the product of two 32-bit counts cannot wrap. The limits of n / 4
    // are tested first and keep the counts small before the sum is multiplied by 4.
    const uint64_t rows = ov::LoadU32(data + 4);
    const uint64_t cols = ov::LoadU32(data + 8);
    // The three arrays must lie inside the file; counts are bounded by it.
    const uint64_t words = cols + rows + rows * cols;
    if (rows > n / 4 || cols > n / 4 || MESG_HEADER + 4 * words > n)
        return fail("arrays outside the file");
    // GetText reads column 0 of the row it finds, so a table with rows needs at least one column.
    if (rows > 0 && cols == 0)
        return fail("rows without columns");
    // With 2 rows and 1 column the column word is at 12, the keys at 16, the offsets at 24, and
    // the strings can begin at 32.
    columnWordsAt = MESG_HEADER;
    keysAt = columnWordsAt + 4 * cols;
    offsetsAt = keysAt + 4 * rows;
    // Every string must start inside the file and end with a NUL inside it.
    for (uint64_t k = 0; k < rows * cols; ++k) {
        const uint32_t off = ov::LoadU32(data + offsetsAt + 4 * k);
        // Offsets count from the start of the file. The first test also keeps n - off from
        // wrapping, and the search for the NUL is what lets GetCell hand out pointers into the
        // data as C strings.
        if (off >= n || !std::memchr(data + off, 0, n - off))
            return fail("string outside the file");
    }
    count = static_cast<int>(rows);
    columns = static_cast<int>(cols);
    return true;
}

uint32_t TextData::GetKey(int i) const
{
    return (i >= 0 && i < count) ? ov::LoadU32(data + keysAt + 4 * static_cast<size_t>(i)) : 0;
}

uint32_t TextData::GetColumnWord(int j) const
{
    return (j >= 0 && j < columns) ? ov::LoadU32(data + columnWordsAt + 4 * static_cast<size_t>(j)) : 0;
}

// The result points into the table's own data and is valid until the table is emptied, read again
// or deleted. Cells lie row by row: with 3 columns, row 2 and column 1 is cell 7.
const char* TextData::GetCell(int i, int j) const
{
    if (i < 0 || i >= count || j < 0 || j >= columns)
        return nullptr;
    const size_t k = static_cast<size_t>(i) * columns + j;
    return reinterpret_cast<const char*>(data + ov::LoadU32(data + offsetsAt + 4 * k));
}

const char* TextData::GetText(uint32_t key) const
{
    for (int i = 0; i < count; ++i)
        if (GetKey(i) == key)
            return GetCell(i, 0);
    return nullptr;
}

// The table goes to the front of the list, so for an id found in several tables the one loaded
// last wins. It is linked in even when Read fails, so check GetCount on the result rather than
// testing for null.
TextData* TextDataMgr::Load(const uint8_t* bytes, size_t n, const char* tableName)
{
    auto* t = new TextData;
    t->Read(bytes, n, tableName);
    t->next = head;
    if (head)
        head->prev = t;
    head = t;
    return t;
}

const char* TextDataMgr::GetText(uint32_t id) const
{
    // Answered before the tables are searched, so no table can replace the key help.
    if (id == TEXT_ID_KEY_HELP)
        return KeyHelpText;
    for (TextData* t = head; t; t = t->next)
        if (const char* s = t->GetText(id))
            return s;
    return nullptr;
}

// Searches the list before touching the pointer, so null or a table that is not in the list
// changes nothing. A table that is found is deleted, and the texts obtained from it go with it.
void TextDataMgr::Remove(TextData* table)
{
    TextData* t = head;
    while (t && t != table)
        t = t->next;
    if (!t)
        return;
    if (t->prev)
        t->prev->next = t->next;
    else
        head = t->next;
    if (t->next)
        t->next->prev = t->prev;
    delete t;
}

void TextDataMgr::Clear()
{
    while (head) {
        TextData* n = head->next;
        delete head;
        head = n;
    }
}

// A second call keeps the existing manager and its tables. The sink looks the manager up at each
// call instead of holding a pointer, and reports success only if the table has rows.
void CreateTextDataMgr()
{
    if (!g_textDataMgr)
        g_textDataMgr = new TextDataMgr;
    // The document reads the system texts and hands them over here.
    ov::system::SetSystemTextSink([](const uint8_t* data, size_t size, const char* name) {
        TextDataMgr* mgr = GetTextDataMgr();
        TextData* table = mgr ? mgr->Load(data, size, name) : nullptr;
        return table && table->GetCount() > 0;
    });
}

TextDataMgr* GetTextDataMgr()
{
    return g_textDataMgr;
}

void DestroyTextDataMgr()
{
    // Detached before the delete, so no system text can be handed over while the manager is going
    // away.
    ov::system::SetSystemTextSink(nullptr);
    delete g_textDataMgr;
    g_textDataMgr = nullptr;
}

// True means the file was read and passed on. Contents that Read rejects are logged there and
// leave an empty table in the list.
bool LoadTextTableFile(const char* path, const char* tableName)
{
    TextDataMgr* mgr = GetTextDataMgr();
    if (!mgr)
        return false;
    const int32_t n = GetDataFileSize(path);
    if (n < 0) {
        ov::Log(ov::LogLevel::Error, "text", "text table %s: missing under %s", path, GetDataRoot());
        return false;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(n));
    if (n > 0 && ReadDataFile(path, buf.data(), 0, 0) != n) {
        ov::Log(ov::LogLevel::Error, "text", "text table %s: read failed", path);
        return false;
    }
    mgr->Load(buf.data(), buf.size(), tableName);
    return true;
}

// Writes the layout that Read expects, with a single column. A string with a NUL inside would be
// cut there when read back.
std::vector<uint8_t> EncodeTextTable(const std::vector<std::pair<uint32_t, std::string>>& rows)
{
    size_t total = MESG_HEADER + 4 + 8 * rows.size();
    for (const auto& r : rows)
        total += r.second.size() + 1;
    std::vector<uint8_t> out;
    out.reserve(total);
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t n = static_cast<uint32_t>(rows.size());
    for (char c : {'M', 'E', 'S', 'G'})
        out.push_back(static_cast<uint8_t>(c));
    put(n);
    put(1); // one column
    put(0); // its column word
    for (const auto& r : rows)
        put(r.first);
    // Offsets are worked out before any string is written, so both loops must go through the rows
    // in the same order. For "Yes" and "No" the strings start at 12 + 4 + 16 = 32, the second
    // follows at 36 and the table ends at 39 bytes.
    size_t at = MESG_HEADER + 4 + 8 * static_cast<size_t>(n);
    for (const auto& r : rows) {
        put(static_cast<uint32_t>(at));
        at += r.second.size() + 1;
    }
    for (const auto& r : rows) {
        for (char c : r.second)
            out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

}  // namespace ov::ui
