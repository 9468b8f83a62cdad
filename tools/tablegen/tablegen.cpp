// tablegen: turns the readable UTF-8 sources of data/tables/ into the game's
// table files. Text tables become Shift-JIS (CR LF lines, '#' header and
// remark lines dropped); binary tables are written record by record in their
// little-endian layouts.
//
//   tablegen text     SRC OUT            UTF-8 text -> Shift-JIS text
//   tablegen research WEAPON_SRC SRC OUT research records by weapon position
//   tablegen skill    SRC OUT            25 skill records of 183 bytes
//   tablegen chara    SRC OUT            character records of 91 bytes
//   tablegen soldier  SRC OUT            300 soldier records of 10 bytes
//   tablegen officer  SRC OUT            officer records of 6,803 bytes (messages as N:text cells,
//                                        the description as a D:text cell)
//   tablegen develop  SRC OUT            development thresholds, 14 bytes each
//   tablegen devtree  SRC OUT            development trees, 42 bytes a row: tree
//     number, then up to ten nodes as weapon and required value (0 an empty
//     node, -1 the end of the branch; missing nodes are empty)
//   tablegen scenario SRC OUT SIZE       scenario or training info records
//     (mission rows of 1,158 bytes: number, title, picture x, picture y,
//     description; training rows of 1,186 bytes: number, title, map file,
//     description, value)
//   tablegen invest   SRC OUT            rows of 157 bytes: the nine facilities, then up to
//     16 investments
//   tablegen broker   SRC OUT            arms broker records of 521 bytes (number, name, offers)
//   tablegen weapondesc SRC OUT          weapon descriptions of 1,114 bytes (number, name,
//     three short texts, description; a text may fill its field without a zero)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/base/text_code.h"
#include "tool_args.h"
#include "tool_file.h"

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "tablegen: %s\n", message.c_str());
    std::exit(1);
}

std::string ReadAll(const std::string& path)
{
    std::string text;
    if (!ToolReadFile("tablegen", path, text))
        std::exit(1);
    return text;
}

void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    if (!out)
        Fail("cannot write " + path);
}

std::string ToSjis(const std::string& utf8, const std::string& where)
{
    std::string out, why;
    if (!ov::Utf8ToCp932(utf8, out, &why))
        Fail(where + ": text has no Shift-JIS form (" + why + ")");
    return out;
}

// Source rows: lines split at commas; blank lines and lines starting with '#' are skipped.
std::vector<std::vector<std::string>> Rows(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(ReadAll(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        size_t start = 0;
        while (true) {
            size_t comma = line.find(',', start);
            cells.push_back(
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

struct Row
{
    const std::vector<std::string>& cells;
    std::string where;
    const std::string& at(size_t i) const
    {
        if (i >= cells.size())
            Fail(where + ": missing cell " + std::to_string(i));
        return cells[i];
    }
    long num(size_t i) const
    {
        const std::string& c = at(i);
        char* end = nullptr;
        long v = std::strtol(c.c_str(), &end, 0);
        if (c.empty() || *end)
            Fail(where + ": cell " + std::to_string(i) + " \"" + c + "\" is not a number");
        return v;
    }
};

void Put(std::string& rec, size_t off, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        rec[off + i] = char((v >> (8 * i)) & 0xFF);
}

void PutText(std::string& rec, size_t off, size_t cap, const std::string& utf8, const std::string& where)
{
    std::string s = ToSjis(utf8, where);
    if (s.size() >= cap)
        Fail(where + ": text \"" + utf8 + "\" longer than " + std::to_string(cap - 1) +
             " bytes in Shift-JIS");
    std::memcpy(&rec[off], s.data(), s.size());
}

std::string Where(const std::string& path, size_t n)
{
    return path + " row " + std::to_string(n + 1);
}

int Text(const std::string& src, const std::string& out)
{
    std::istringstream in(ReadAll(src));
    std::string line, utf8;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '#')
            continue;
        utf8 += line + "\r\n";
    }
    WriteAll(out, ToSjis(utf8, src));
    return 0;
}

int Research(const std::string& weaponSrc, const std::string& src, const std::string& out)
{
    // Weapon positions: lines of the weapon source starting with a digit, in order.
    std::map<long, size_t> position;
    size_t n = 0;
    for (auto& cells : Rows(weaponSrc))
        if (!cells.empty() && !cells[0].empty() && cells[0][0] >= '0' && cells[0][0] <= '9')
            position[std::strtol(cells[0].c_str(), nullptr, 10)] = ++n;
    std::vector<std::string> records(n + 1, std::string(64, '\0'));
    auto rows = Rows(src);
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        long weapon = row.num(0);
        auto it = position.find(weapon);
        if (it == position.end())
            Fail(row.where + ": weapon " + std::to_string(weapon) + " is not in " + weaponSrc);
        std::string& rec = records[it->second];
        for (int v = 0; v < 16; ++v)
            Put(rec, 4 * v, uint32_t(int32_t(row.num(1 + v))), 4);
    }
    std::string data;
    for (auto& r : records)
        data += r;
    WriteAll(out, data);
    return 0;
}

int Skill(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    if (rows.size() != 25)
        Fail(src + ": 25 skills expected, found " + std::to_string(rows.size()));
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(183, '\0');
        Put(rec, 0, row.num(0), 2);
        PutText(rec, 2, 33, row.at(1), row.where);
        Put(rec, 35, row.num(2), 1);
        Put(rec, 36, row.num(3), 1);
        for (int i = 0; i < 5; ++i)
            Put(rec, 37 + i, row.num(4 + i), 1);
        Put(rec, 42, row.num(9), 1);
        for (int i = 0; i < 5; ++i)
            Put(rec, 43 + i, row.num(10 + i), 1);
        Put(rec, 48, row.num(15), 1);
        Put(rec, 49, row.num(16), 1);
        Put(rec, 51, row.num(17), 1);
        Put(rec, 52, row.num(18), 1);
        Put(rec, 53, row.num(19), 1);
        Put(rec, 54, row.num(20), 1);
        PutText(rec, 55, 125, row.at(21), row.where);
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

int Chara(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(91, '\0');
        Put(rec, 0, row.num(0), 2);
        Put(rec, 2, row.num(1), 1);
        PutText(rec, 3, 64, row.at(2), row.where);
        Put(rec, 67, row.num(3), 2);
        Put(rec, 69, row.num(4), 2);
        Put(rec, 71, row.num(5), 2);
        for (int i = 0; i < 11; ++i)
            Put(rec, 73 + i, row.num(6 + i), 1);
        Put(rec, 84, row.num(17), 2);
        Put(rec, 86, row.num(18), 2);
        Put(rec, 88, row.num(19), 1);
        Put(rec, 89, row.num(20), 2);
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

int Soldier(const std::string& src, const std::string& out)
{
    // Rows: first,last,value,layer mask,six level bytes,flag: soldiers first..last (0-299).
    std::string data(300 * 10, '\0');
    auto rows = Rows(src);
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        long first = row.num(0), last = row.num(1);
        if (first < 0 || last > 299 || first > last)
            Fail(row.where + ": soldier range outside 0-299");
        for (long i = first; i <= last; ++i) {
            size_t off = size_t(i) * 10;
            Put(data, off + 1, row.num(2), 1);
            Put(data, off + 2, row.num(3), 1);
            for (int k = 0; k < 6; ++k)
                Put(data, off + 3 + k, row.num(4 + k), 1);
            Put(data, off + 9, row.num(10), 1);
        }
    }
    WriteAll(out, data);
    return 0;
}

int Officer(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(6803, '\0');
        Put(rec, 0, row.num(0), 2);
        PutText(rec, 2, 32, row.at(1), row.where);
        Put(rec, 34, row.num(2), 2);
        Put(rec, 6736, row.num(3), 2);
        Put(rec, 6738, row.num(4), 1);
        // Further cells are the operator's messages, "N:text" with N 0-53
        // (124 bytes each from +36), and the description "D:text" (64 bytes
        // from +6739).
        for (size_t c = 5; c < row.cells.size(); ++c) {
            const std::string& cell = row.cells[c];
            if (cell.rfind("D:", 0) == 0) {
                PutText(rec, 6739, 64, cell.substr(2), row.where);
                continue;
            }
            const size_t colon = cell.find(':');
            char* end = nullptr;
            const long n = colon == std::string::npos ? -1 : std::strtol(cell.c_str(), &end, 10);
            if (n < 0 || n > 53 || end != cell.c_str() + colon)
                Fail(row.where + ": message cell \"" + cell + "\" is not N:text with N 0-53");
            PutText(rec, 36 + 124 * size_t(n), 124, cell.substr(colon + 1), row.where);
        }
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

int Develop(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(14, '\0');
        Put(rec, 0, row.num(0), 2);
        for (int k = 0; k < 3; ++k)
            Put(rec, 2 + 4 * k, row.num(1 + k), 4);
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

int DevTree(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        if (row.cells.size() > 21)
            Fail(row.where + ": more than ten nodes");
        std::string rec(42, '\0');
        Put(rec, 0, uint64_t(row.num(0)), 2);
        for (size_t c = 1; c < row.cells.size(); ++c)
            Put(rec, 2 * c, uint64_t(row.num(c)), 2);
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

constexpr size_t kTrainingRecordSize = 1186;

int Scenario(const std::string& src, const std::string& out, size_t size)
{
    auto rows = Rows(src);
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(size, '\0');
        Put(rec, 0, row.num(0), 2);
        PutText(rec, 2, 64, row.at(1), row.where);
        if (size == kTrainingRecordSize) {
            // Map file name, description and the value shown beside the title.
            if (row.cells.size() > 2)
                PutText(rec, 66, 64, row.at(2), row.where);
            if (row.cells.size() > 3)
                PutText(rec, 130, 1024, row.at(3), row.where);
            if (row.cells.size() > 4)
                PutText(rec, 1154, 32, row.at(4), row.where);
        } else {
            if (row.cells.size() > 2)
                Put(rec, 66, row.num(2), 2);
            if (row.cells.size() > 3)
                Put(rec, 68, row.num(3), 2);
            if (row.cells.size() > 4 && size >= 134 + 1024)
                PutText(rec, 134, 1024, row.at(4), row.where);
        }
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

int Invest(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    // The nine facility rows by position, then the investment rows by name.
    if (rows.size() < 9 || rows.size() > 9 + 16)
        Fail(src + ": nine facility rows and at most 16 investment rows expected");
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(157, '\0');
        PutText(rec, 0, 64, row.at(0), row.where);
        for (int level = 0; level < 10; ++level) {
            float f = std::strtof(row.at(1 + level).c_str(), nullptr);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Put(rec, 81 + 4 * level, bits, 4);
        }
        // The costs of levels 1-9, 32-bit floats as the investment window reads them.
        for (int j = 0; j < 9; ++j) {
            float cost = static_cast<float>(row.num(11 + j));
            uint32_t bits;
            std::memcpy(&bits, &cost, 4);
            Put(rec, 121 + 4 * j, bits, 4);
        }
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

// A broker row: its number, its name (at most 15 bytes in Shift-JIS), then
// pairs of a weapon number and a stage (at most 126).
int Broker(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    std::string data;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(521, '\0');
        Put(rec, 0, row.num(0), 1);
        if (row.cells.size() < 2 || row.cells.size() % 2 != 0 || (row.cells.size() - 2) / 2 > 126)
            Fail(row.where + ": a number, a name and up to 126 weapon and stage pairs expected");
        PutText(rec, 1, 16, row.at(1), row.where);
        const size_t pairs = (row.cells.size() - 2) / 2;
        for (size_t e = 0; e < pairs; ++e) {
            Put(rec, 17 + 4 * e, row.num(2 + 2 * e), 2);
            Put(rec, 19 + 4 * e, row.num(3 + 2 * e), 2);
        }
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

// A weapon description row: number, name, three short texts, description
// (the cells after the fifth are the description's own commas).
int WeaponDesc(const std::string& src, const std::string& out)
{
    auto rows = Rows(src);
    std::string data;
    auto field = [](std::string& rec, size_t off, size_t cap, const std::string& utf8, const std::string& where) {
        std::string s = ToSjis(utf8, where);
        if (s.size() > cap)
            Fail(where + ": text \"" + utf8 + "\" longer than " + std::to_string(cap) + " bytes in Shift-JIS");
        std::memcpy(&rec[off], s.data(), s.size());
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row{rows[r], Where(src, r)};
        std::string rec(1114, '\0');
        const long number = row.num(0);
        if (number < 0 || number > 0xFFFF)
            Fail(row.where + ": weapon number out of range");
        Put(rec, 0, uint64_t(number), 2);
        field(rec, 2, 64, row.at(1), row.where);
        for (size_t k = 0; k < 3; ++k)
            field(rec, 66 + 8 * k, 8, row.at(2 + k), row.where);
        std::string description = row.at(5);
        for (size_t c = 6; c < row.cells.size(); ++c)
            description += "," + row.cells[c];
        field(rec, 90, 1024, description, row.where);
        data += rec;
    }
    WriteAll(out, data);
    return 0;
}

} // namespace

constexpr char kToolUsage[] = "usage: tablegen text SRC OUT | research WEAPON_SRC SRC OUT | skill SRC OUT | chara SRC OUT |\n"
                               "       soldier SRC OUT | officer SRC OUT | develop SRC OUT | devtree SRC OUT | scenario SRC OUT SIZE | invest SRC OUT |\n"
                               "       broker SRC OUT | weapondesc SRC OUT\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    std::vector<std::string> a(argv + 1, argv + argc);
    auto need = [&](size_t n) {
        if (a.size() != n)
            std::exit(ToolUsageError(kToolUsage));
    };
    if (a.empty())
        need(1);
    const std::string& mode = a[0];
    if (mode == "text")
        return need(3), Text(a[1], a[2]);
    if (mode == "research")
        return need(4), Research(a[1], a[2], a[3]);
    if (mode == "skill")
        return need(3), Skill(a[1], a[2]);
    if (mode == "chara")
        return need(3), Chara(a[1], a[2]);
    if (mode == "soldier")
        return need(3), Soldier(a[1], a[2]);
    if (mode == "officer")
        return need(3), Officer(a[1], a[2]);
    if (mode == "develop")
        return need(3), Develop(a[1], a[2]);
    if (mode == "devtree")
        return need(3), DevTree(a[1], a[2]);
    if (mode == "scenario")
        return need(4), Scenario(a[1], a[2], size_t(std::strtoul(a[3].c_str(), nullptr, 10)));
    if (mode == "invest")
        return need(3), Invest(a[1], a[2]);
    if (mode == "broker")
        return need(3), Broker(a[1], a[2]);
    if (mode == "weapondesc")
        return need(3), WeaponDesc(a[1], a[2]);
    std::fprintf(stderr, "tablegen: unknown mode %s\n", mode.c_str());
    return ToolUsageError(kToolUsage);
}
