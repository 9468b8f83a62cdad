// cvscript: inspects and converts parameter documents.
//   cvscript dump FILE          one line per element: path: n1 n2 ... | "t1" ...
//   cvscript tobinary IN OUT    writes the binary form of IN
// The form of a file is told by its magic, then by its extension (.bin
// binary, .csv CSV, anything else text).
#include "engine/core/cv_script.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::core;

namespace {

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (s.size() < n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char a = s[s.size() - n + i];
        if (a >= 'A' && a <= 'Z') {
            a = static_cast<char>(a - 'A' + 'a');
        }
        if (a != suffix[i]) {
            return false;
        }
    }
    return true;
}

// Reads a document in any of its three forms; prints the reason on failure.
bool LoadDocument(const std::string& path, CVScript& doc)
{
    std::vector<uint8_t> bytes;
    if (!ToolReadFile("cvscript", path, bytes))
        return false;
    bool binary = bytes.size() >= SCRIPT_BINARY_MAGIC_SIZE &&
                  std::memcmp(bytes.data(), SCRIPT_BINARY_MAGIC, SCRIPT_BINARY_MAGIC_SIZE) == 0;
    if (binary || EndsWithNoCase(path, ".bin")) {
        if (doc.ReadBinaryFromMemory(bytes.data(), bytes.size()) == 0) {
            std::fprintf(stderr, "cvscript: %s is not a valid binary document\n", path.c_str());
            return false;
        }
        return true;
    }
    const char* text = reinterpret_cast<const char*>(bytes.data());
    if (EndsWithNoCase(path, ".csv")) {
        doc.ParseCSV(text, bytes.size());
    } else {
        doc.Parse(text, bytes.size());
    }
    return true;
}

void Dump(const CVScript& doc)
{
    for (CVScriptElement* e = doc.GetFirstElement(); e != nullptr; e = CVScript::NextElement(e)) {
        std::printf("%s:", e->GetName());
        for (int32_t i = 0; i < e->GetFloatCount(); ++i) {
            std::printf(" %.9g", static_cast<double>(e->GetFloat(i, 0.0f)));
        }
        std::printf(" |");
        for (int32_t i = 0; i < e->GetStringCount(); ++i) {
            std::printf(" \"%s\"", e->GetString(i));
        }
        std::printf("\n");
    }
}

constexpr char kToolUsage[] = "usage: cvscript dump FILE\n"
                               "       cvscript tobinary IN OUT\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2) {
        return Usage();
    }
    std::string command = argv[1];
    CVScript doc;
    if (command == "dump" && argc == 3) {
        if (!LoadDocument(argv[2], doc)) {
            return 1;
        }
        Dump(doc);
        return 0;
    }
    if (command == "tobinary" && argc == 4) {
        if (!LoadDocument(argv[2], doc)) {
            return 1;
        }
        if (doc.WriteBinary(argv[3]) == 0) {
            std::fprintf(stderr, "cvscript: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
