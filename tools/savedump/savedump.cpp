// savedump: prints the blocks of a saved game block with their offsets,
// sizes and counts. Exits 1 with the reason when the block is refused.
#include "model/game_document.h"
#include "model/save_game.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::model;

// Loads the whole file into memory, has ParseSaveGame split it into a SaveImage, and prints the
// header figures followed by one row per block. Nothing goes to standard output unless the parse
// succeeds.
constexpr char kToolUsage[] = "usage: savedump SAVEFILE\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    // A leading dash is taken as an unknown option, so a file with such a name has to be given as
    // "./-name".
    if (argc != 2 || argv[1][0] == '-') {
        return ToolUsageError(kToolUsage);
    }
    std::vector<uint8_t> data;
    if (!ToolReadFile("savedump", argv[1], data))
        return 1;
    SaveImage img;
    std::string why;
    if (!ParseSaveGame(data.data(), data.size(), img, &why)) {
        std::fprintf(stderr, "savedump: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    std::printf("version %d, %zu bytes, map %d x %d\n", img.version, data.size(), img.header.GetWidth(),
                img.header.GetHeight());
    for (const SaveBlockInfo& b : img.blocks)
        std::printf("%-20s at %8zu  %8zu bytes  element %6u  count %u\n", b.name.c_str(), b.offset, b.bytes,
                    b.elementSize, b.count);
    // Bytes after the last listed block are reported, not refused: a block at 1000 of 200 bytes in
    // a 1210-byte file prints "trailing 10 bytes".
    const SaveBlockInfo& last = img.blocks.back();
    if (last.offset + last.bytes != data.size())
        std::printf("trailing %zu bytes\n", data.size() - last.offset - last.bytes);
    return 0;
}
