// evt: builds a scenario event file (100 records of 472 bytes) from its
// readable source, or dumps one as source that builds to the same bytes.
//   evt build SRC OUT
//   evt dump FILE
// Records the game would leave out are named on stderr.
#include "tactics/screen/scenario_event_record.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_file.h"

using namespace ov::tactics;

namespace {

int EvtUsage(FILE* to)
{
    std::fprintf(to, "usage: evt build SRC OUT | evt dump FILE\n"
                     "  build: one block per used slot 0-99: slot N, trigger CODE P1-P4,\n"
                     "         condition KIND C1 C2, if NAME VALUE, result NAME [inc|dec] VALUE,\n"
                     "         script PATH, action KIND X1-X5, action2 KIND X1-X5 (UTF-8 text)\n"
                     "  dump:  one line per slot with a trigger, in the same syntax\n");
    return to == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return EvtUsage(stdout);
    if (argc < 3)
        return EvtUsage(stderr);
    const std::string cmd = argv[1];
    std::string input;
    if ((cmd == "build" && argc == 4) || (cmd == "dump" && argc == 3)) {
        // An event file without events dumps to an empty source, which builds it back.
        if (!ToolReadFile("evt", argv[2], input, cmd == "build" ? ToolEmpty::Accept : ToolEmpty::Refuse))
            return 1;
    } else {
        return EvtUsage(stderr);
    }
    if (cmd == "build") {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!BuildScenarioEventFile(input, bytes, error)) {
            std::fprintf(stderr, "evt: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "evt: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    std::vector<std::string> refusals;
    const std::string text = DumpScenarioEventFile(std::vector<uint8_t>(input.begin(), input.end()), &refusals);
    std::fputs(text.c_str(), stdout);
    for (const std::string& r : refusals)
        std::fprintf(stderr, "evt: %s: %s\n", argv[2], r.c_str());
    return refusals.empty() ? 0 : 1;
}
