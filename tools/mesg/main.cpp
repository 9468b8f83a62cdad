// mesg: builds and lists "MESG" text tables.
//   mesg build SRC.txt OUT.DAT   UTF-8 lines "id<TAB>text" -> Shift-JIS table
//   mesg dump FILE               one line "0xID<TAB>text" per row, in UTF-8
// An id is a number (decimal or 0x hex) or a name, which is keyed by its
// name hash. Empty lines and lines starting with '#' are skipped. Texts are
// taken as they stand: tags such as "<BR>" and backslash-n stay literal.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/ui/text_table.h"
#include "host/base/text_code.h"
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

bool ParseId(const std::string& s, uint32_t* id)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (std::isdigit(static_cast<unsigned char>(s[0])) && *end == 0 && errno == 0 && v <= 0xFFFFFFFFull) {
        *id = static_cast<uint32_t>(v);
        return true;
    }
    *id = CalcNameHash(s.c_str());
    return true;
}

int Build(const char* src, const char* dst)
{
    std::string source;
    if (!ToolReadFile("mesg", src, source))
        return 1;
    std::istringstream in(source);
    std::vector<std::pair<uint32_t, std::string>> rows;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        uint32_t id = 0;
        std::string sjis;
        if (tab == std::string::npos || !ParseId(line.substr(0, tab), &id)) {
            std::fprintf(stderr, "mesg: %s:%d: expected id<TAB>text\n", src, lineNo);
            return 1;
        }
        std::string why;
        if (!ov::Utf8ToCp932(line.substr(tab + 1), sjis, &why)) {
            std::fprintf(stderr, "mesg: %s:%d: text not representable in Shift-JIS (%s)\n", src, lineNo,
                         why.c_str());
            return 1;
        }
        rows.emplace_back(id, sjis);
    }
    const std::vector<uint8_t> bytes = EncodeTextTable(rows);
    std::ofstream out(dst, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mesg: cannot write %s\n", dst);
        return 1;
    }
    return 0;
}

int Dump(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!ToolReadFile("mesg", path, bytes))
        return 1;
    TextData table;
    if (!table.Read(bytes.data(), bytes.size(), path))
        return 1;
    for (int i = 0; i < table.GetCount(); ++i) {
        std::string utf8;
        const char* s = table.GetCell(i, 0);
        const char* shown = ov::Cp932ToUtf8(s, utf8) ? utf8.c_str() : "?";
        std::printf("0x%08X\t%s\n", table.GetKey(i), shown);
    }
    return 0;
}

} // namespace

constexpr char kToolUsage[] = "usage: mesg build SRC.txt OUT.DAT | mesg dump FILE\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return Build(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2]);
    return ToolUsageError(kToolUsage);
}
