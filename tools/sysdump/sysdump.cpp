// sysdump: prints a game save (GAMEDATA%02d.SAV) and its ".info" description
// field by field, or the rows of an investment table, as "name: value" lines.
//   sysdump SAVE [SAVE.info]
//   sysdump --invest INVEST.DAT
// Exits 1 with a reason on bad input.
#include "app/invest_table.h"
#include "app/system_data.h"
#include "host/base/text_code.h"
#include "platform/p_savedata.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::platform;
using namespace ov::app;

namespace {

// Parses a save, with its description file if one is given, or an investment table, and prints the
// fields to standard output. Input passes through ReadFile, which limits its size, then through a
// parser from the app headers, and stored names go through Shown on their way to the terminal.
// Errors travel as strings, where an empty one means success, and Fail turns the reason into a
// message on stderr and the exit code 1. In each mode reading and parsing finish before the first
// line is printed, so bad input gives a reason and no partial dump.
int Fail(const std::string& reason)
{
    std::fprintf(stderr, "sysdump: %s\n", reason.c_str());
    return 1;
}

// Reads a file of at most the program's save buffer (16 MiB); a longer one is
// no save and is refused before it is read. Answers the reason, or "" when read.
std::string ReadFile(const char* path, std::vector<uint8_t>& out)
{
    std::error_code ec;
    // A failed size query is not reported here: ec is set, the test is skipped and ToolReadWhole
    // gets to give the reason. A file of exactly SAVE_MAIN_BUFFER_SIZE bytes is accepted.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > SAVE_MAIN_BUFFER_SIZE)
        return std::string(path) + ": larger than the " + std::to_string(SAVE_MAIN_BUFFER_SIZE) +
               " bytes the program loads";
    if (std::string why = ToolReadWhole(path, out); !why.empty())
        return std::string(path) + ": " + why;
    // Repeats the limit on what was really read, for a file whose size could not be asked or that
    // grew after the first check.
    if (out.size() > size_t(SAVE_MAIN_BUFFER_SIZE))
        return std::string(path) + ": larger than the " + std::to_string(SAVE_MAIN_BUFFER_SIZE) +
               " bytes the program loads";
    return "";
}

template <size_t N> std::string Text(const std::array<char, N>& a)
{
    // The scan stops at the first zero or at N, so a text that fills its whole array without a
    // terminator is still read within bounds. The bytes 'A', 'B', 0, 'C' give "AB".
    size_t n = 0;
    while (n < N && a[n])
        ++n;
    return std::string(a.data(), n);
}

// A stored (Shift-JIS) name as UTF-8 for the terminal; bytes that do not
// convert are shown as they are.
std::string Shown(const std::string& sjis)
{
    std::string utf8;
    return ov::Cp932ToUtf8(sjis, utf8) ? utf8 : sjis;
}

// Prints a parsed investment table, one group of lines per row, and returns the process exit code.
// Rows are labelled by their index from 0, not by a number stored in the table.
int DumpInvest(const char* path)
{
    std::vector<uint8_t> data;
    if (std::string cannot = ReadFile(path, data); !cannot.empty())
        return Fail(cannot);
    std::vector<InvestWorkRow> rows;
    std::string why;
    if (!ParseInvestTable(data.data(), data.size(), rows, &why))
        return Fail(std::string(path) + ": " + why);
    // A table that parses but yields no rows counts as bad input, so success means at least one
    // row was printed.
    if (rows.empty())
        return Fail(std::string(path) + ": no row names an investment");
    std::printf("rows: %zu\n", rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const InvestWorkRow& r = rows[i];
        std::printf("row %zu kind: %d\nrow %zu name: %s\nrow %zu step-kind: %d\nrow %zu levels: %d\n", i,
                    r.kindId, i, Shown(r.name).c_str(), i, r.stepKind, i, r.levelCount);
        std::printf("row %zu factors:", i);
        // Only the first levelCount factors are shown, and the costs below use the same bound, so
        // both lines of a row have the same number of columns.
        for (int l = 0; l < r.levelCount; ++l)
            std::printf(" %g", static_cast<double>(r.factors[static_cast<size_t>(l)]));
        std::printf("\nrow %zu costs:", i);
        for (int l = 0; l < r.levelCount; ++l)
            std::printf(" %d", r.costs[static_cast<size_t>(l)]);
        std::printf("\n");
    }
    return 0;
}

} // namespace

constexpr char kToolUsage[] = "usage: sysdump SAVE [SAVE.info] | sysdump --invest INVEST.DAT\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    // This test has to come before the usage check below, which refuses a first argument starting
    // with '-'. "--invest" without a file falls through to that check and gets the usage text.
    if (argc == 3 && std::string(argv[1]) == "--invest")
        return DumpInvest(argv[2]);
    if (argc < 2 || argc > 3 || argv[1][0] == '-')
        return ToolUsageError(kToolUsage);
    std::vector<uint8_t> data;
    if (std::string cannot = ReadFile(argv[1], data); !cannot.empty())
        return Fail(cannot);
    SystemDataRecord record;
    SystemDataExtras extras;
    std::string why;
    if (!ParseSystemDataImage(data.data(), data.size(), record, extras, &why))
        return Fail(std::string(argv[1]) + ": " + why);

    // Filled only when a second path is given; the info lines further down are printed under the
    // same argc test.
    SaveDescription d;
    if (argc == 3) {
        std::vector<uint8_t> info;
        if (std::string cannot = ReadFile(argv[2], info); !cannot.empty())
            return Fail(cannot);
        if (!ReadSaveDescription(info.data(), info.size(), d, &why))
            return Fail(std::string(argv[2]) + ": " + why);
    }

    std::printf("turn: %d\n", record.Turn());
    std::printf("corps-slot: %d\n", record.CorpsSlot());
    std::printf("game-name: %s\n", Shown(record.GameName()).c_str());
    std::printf("position-a: %s\n", record.PositionA().c_str());
    std::printf("position-b: %s\n", record.PositionB().c_str());
    std::printf("state: %d\n", record.GetState());
    std::printf("side-name: %s\n", Shown(record.SideName()).c_str());
    std::printf("map-name: %s\n", Shown(record.MapName()).c_str());
    std::printf("version: %s\n", record.Version().c_str());
    std::printf("story-kind: %d\n", record.StoryKind());
    std::printf("resume-kind: %d\n", record.ResumeKind());
    std::printf("story-game: %d\n", record.StoryGameFlag());
    // Index -1 asks the record for the current corps and 0 to 3 for the numbered slots, so five
    // groups are printed, from "corps-current-" to "corps-slot3-".
    for (int c = -1; c < 4; ++c) {
        const std::string which = c < 0 ? "current" : "slot" + std::to_string(c);
        std::printf("corps-%s-name: %s\n", which.c_str(), Shown(record.CorpsName(c)).c_str());
        std::printf("corps-%s-funds: %d\n", which.c_str(), record.CorpsFunds(c));
        std::printf("corps-%s-invest:", which.c_str());
        for (int k = 0; k < INVESTMENT_SETTINGS; ++k)
            std::printf(" %d", record.InvestLevel(c, k));
        std::printf("\n");
    }
    // The three embedded blocks are reported by size only; their contents are not printed.
    std::printf("map-image-bytes: %zu\n", extras.mapImage.size());
    std::printf("side-setup-bytes: %zu\n", extras.sideSetup.size());
    std::printf("save-game-bytes: %zu\n", extras.saveGame.size());
    if (argc == 3) {
        std::printf("info-time: %lld\n", static_cast<long long>(d.time));
        std::printf("info-corps-name: %s\n", Shown(Text(d.corpsName)).c_str());
        std::printf("info-invest-percent: %d\n", d.investPercent);
        std::printf("info-funds: %d\n", d.funds);
        // The arrays count from 0 but the labels from 2, so entries 0, 1 and 2 appear as class2,
        // class3 and class4.
        for (int i = 0; i < 3; ++i)
            std::printf("info-class%d: %d units, factor %d\n", i + 2, d.classCounts[static_cast<size_t>(i)],
                        d.classFactors[static_cast<size_t>(i)]);
        std::printf("info-characters: %d\n", d.characters);
        std::printf("info-map-name: %s\n", Shown(Text(d.mapName)).c_str());
        std::printf("info-turn: %d\n", d.turn);
        std::printf("info-turn-limit: %d\n", d.turnLimit);
        std::printf("info-sides: %d\n", d.sideCount);
        std::printf("info-phase: %d\n", d.phaseValue);
    }
    // Worked out from the whole record by ResumeKindOfRecord, unlike the resume-kind line above,
    // which prints the record's own value.
    std::printf("load-result: %d\n", ResumeKindOfRecord(record));
    return 0;
}
