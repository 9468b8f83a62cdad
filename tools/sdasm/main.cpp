// sdasm: builds a compiled story script from its readable source, or dumps
// one back to a source that builds to the same bytes.
//   sdasm build SRC OUT.SD
//   sdasm dump FILE.SD
//   sdasm chr build SRC OUT.CHR | sdasm chr dump FILE.CHR   (character files)
#include "harness/script/character_text.h"
#include "harness/script/script_asm.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

namespace {

// Turns story scripts and character files between readable text and bytes: build compiles a source
// to an output file, dump prints a source on stdout. Each path reads the whole input into one
// string first, converts it in memory, and writes only when the conversion succeeds. Diagnostics
// go to stderr, so redirected dump text stays free of them. The chr prefix selects the
// character-file converters and moves the verb and operands along by one.
bool ReadAll(const char* path, std::string& out)
{
    return ToolReadFile("sdasm", path, out);
}

constexpr char kToolUsage[] = "usage: sdasm build SRC OUT.SD | sdasm dump FILE.SD | sdasm chr build SRC OUT | sdasm chr dump FILE\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

} // namespace

static int CharacterCommand(int argc, char** argv)
{
    std::string input, error;
    // The chr form keeps its verb in argv[2] and its input in argv[3], so both must exist before
    // the lines below use them.
    if (argc < 4)
        return Usage();
    if (!ReadAll(argv[3], input))
        return 1;
    const std::string cmd = argv[2];
    // The count is matched exactly: a missing output name or an extra operand falls through to the
    // usage error.
    if (cmd == "build" && argc == 5) {
        std::vector<uint8_t> bytes;
        if (!ov::script::BuildCharacterFile(input, bytes, error)) {
            std::fprintf(stderr, "sdasm: %s: %s\n", argv[3], error.c_str());
            return 1;
        }
        // Binary mode matters on Windows, where text mode would expand every 0x0A byte of the
        // compiled data to two bytes.
        std::ofstream out(argv[4], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out ? 0 : 1;
    }
    if (cmd == "dump" && argc == 4) {
        std::string text;
        if (!ov::script::DumpCharacterFile(std::vector<uint8_t>(input.begin(), input.end()), text, error)) {
            std::fprintf(stderr, "sdasm: %s: %s\n", argv[3], error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    return Usage();
}

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    // Taken before argv[1] is treated as a verb; otherwise argv[2], here build or dump, would be
    // opened as the input file.
    if (argc >= 2 && std::string(argv[1]) == "chr")
        return CharacterCommand(argc, argv);
    if (argc < 3)
        return Usage();
    const std::string cmd = argv[1];
    std::string input;
    if (!ReadAll(argv[2], input))
        return 1;
    if (cmd == "build" && argc == 4) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ov::script::AssembleScript(input, bytes, error)) {
            std::fprintf(stderr, "sdasm: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // Written beside the target and renamed, so a failed write leaves no half file.
        const std::string tmp = std::string(argv[3]) + ".tmp";
        {
            // The stream lives in an inner block so that it is closed before the rename.
            std::ofstream out(tmp, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "sdasm: cannot write %s\n", tmp.c_str());
                return 1;
            }
        }
        // Nothing before this step touches the target, so an assembly error leaves an existing
        // output as it was.
        if (std::rename(tmp.c_str(), argv[3]) != 0) {
            std::fprintf(stderr, "sdasm: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (cmd == "dump" && argc == 3) {
        ov::script::ScriptFileImage image;
        std::string error;
        // The bytes must parse into an image before any text is made, so a rejected file prints
        // nothing on stdout.
        if (!ov::script::ParseScriptFile(std::vector<uint8_t>(input.begin(), input.end()), image, &error)) {
            std::fprintf(stderr, "sdasm: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::fputs(ov::script::DumpScript(image).c_str(), stdout);
        return 0;
    }
    return Usage();
}
