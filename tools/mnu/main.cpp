// mnu: layout compiler and dumper.
//   mnu build SRC OUT.MNU   compile a layout source into a "UIOJ" file
//   mnu dump FILE.MNU       print a layout file as source text
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/ui_layout_format.h"
#include "layout_source.h"
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::ui;

namespace {

bool ReadAll(const char* path, std::string* out)
{
    return ToolReadFile("mnu", path, *out);
}

constexpr char kToolUsage[] = "usage: mnu build SRC OUT.MNU\n"
                               "       mnu dump FILE.MNU\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    // Both commands read argv[1] and argv[2], so fewer than two arguments end here; the exact
    // count is checked with each command below.
    if (argc < 3)
        return Usage();
    const std::string cmd = argv[1];
    std::string text;
    // The input is read before the command name is looked at, so an unreadable file ends with exit
    // 1 even when the command is unknown.
    if (!ReadAll(argv[2], &text))
        return 1;
    if (cmd == "build" && argc == 4) {
        std::vector<UILayoutRecord> records;
        std::string err;
        if (!ParseLayoutSource(text, &records, &err)) {
            std::fprintf(stderr, "mnu: %s: %s\n", argv[2], err.c_str());
            return 1;
        }
        for (const UILayoutRecord& r : records) {
            // Bytes the tracks take: 4 for each track and 8 for each key, so a track of 3 keys
            // adds 4 + 24 = 28.
            size_t keys = 0;
            for (const UIAnimTrack& t : r.tracks)
                keys += 4 + 8 * t.keys.size();
            // 65535 is the largest 16-bit number. The check covers every record before encoding,
            // and one object over the limit stops the whole build.
            if (UILayoutFixedSize(r.kind) + 4 + keys > 65535) {
                std::fprintf(stderr, "mnu: %s: object \"%s\" is too large for one record\n", argv[2],
                             r.name.c_str());
                return 1;
            }
        }
        const std::vector<uint8_t> bytes = EncodeUILayout(records);
        // The output is opened only after parsing and the size check have passed, so a rejected
        // source leaves an existing file untouched.
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open shows here too, because writing to a failed stream leaves it failed.
        if (!out) {
            std::fprintf(stderr, "mnu: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (cmd == "dump" && argc == 3) {
        std::vector<UILayoutRecord> records;
        std::string err;
        if (!DecodeUILayout(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &records, &err)) {
            std::fprintf(stderr, "mnu: %s: %s\n", argv[2], err.c_str());
            return 1;
        }
        std::fputs(FormatLayoutSource(records).c_str(), stdout);
        return 0;
    }
    return Usage();
}
