// respoints: the result-point table of the results screen.
//   respoints build CSV OUT     one record per "key,points[,extra]" line ('#' comments)
//   respoints dump FILE         the count (size / 38) and each key, points, extra
//   respoints eval S0,S1,S2,S3 M0,M1,M2,M3 [--state N] [--mask M]
//                               the five ranks, the multiplier text and the bonus
//                               of the four categories' scores and maxima, as the
//                               results window rates them
#include "tactical_windows/result_scoring.h"

#include "tool_args.h"
#include "tool_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

using namespace ov::tactical_windows;

namespace {

// Turns CSV text into a binary record table, lists such a table, and rates scores typed on the
// command line. Numbers from either source pass through RpInt, which checks their range before
// they are narrowed to 16-bit fields or ints. The record layout and the rating rules stay in the
// resultscore functions; the code here checks input and prints. main picks the mode by its name
// and argument count, and the mode's return value becomes the exit status.
constexpr char kRespointsUsage[] =
    "usage: respoints build CSV OUT | respoints dump FILE\n"
    "       respoints eval S0,S1,S2,S3 M0,M1,M2,M3 [--state N] [--mask M]\n"
    "  build: one record per line \"key,points[,extra]\" (key: a weapon number or 10000 + a terrain)\n"
    "  dump:  the record count and each record's key, points and extra\n"
    "  eval:  the ranks of the four categories and the total, the multiplier and the bonus\n"
    "         (state: the side's result state, default 0; mask: its friendly mask, default 3)\n";

// Accepts s only when the whole string is one decimal number within lo..hi, and leaves out
// untouched on failure, so a caller's default survives.
bool RpInt(const std::string& s, long long lo, long long hi, long long& out)
{
    // strtoll on an empty string stops at the terminator, which would pass the *end test below and
    // read as 0.
    if (s.empty())
        return false;
    // strtoll sets errno on overflow but doesn't clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Needs exactly four cells: "1,2,3" ends with n at 3 and fails. On failure, out may already hold
// the earlier cells.
bool RpFour(const std::string& s, std::array<int, 4>& out)
{
    std::stringstream in(s);
    std::string cell;
    int n = 0;
    while (std::getline(in, cell, ',')) {
        // The count is tested before the store, so a fifth cell is refused instead of being
        // written past the array.
        long long v = 0;
        if (n >= 4 || !RpInt(cell, INT_MIN / 8, INT_MAX / 8, v))
            return false;
        out[size_t(n++)] = int(v);
    }
    return n == 4;
}

int RpBuild(const char* csv, const char* outPath)
{
    std::string source;
    if (!ToolReadFile("respoints", csv, source))
        return 1;
    std::istringstream in(source);
    std::vector<resultscore::ResultPointRecord> records;
    std::string line;
    int number = 0;
    // Blank and comment lines are counted too, so the number in an error message matches the line
    // in the file.
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the line feed. With CRLF endings the carriage return would stay on
        // the last cell and RpInt would refuse it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream cells(line);
        std::string cell;
        std::vector<long long> v;
        while (std::getline(cells, cell, ',')) {
            long long x = 0;
            // This range makes the uint16_t casts below lossless.
            if (!RpInt(cell, 0, 65535, x)) {
                std::fprintf(stderr, "respoints: %s:%d: not a number from 0 to 65535: %s\n", csv, number,
                             cell.c_str());
                return 1;
            }
            v.push_back(x);
        }
        if (v.size() < 2 || v.size() > 3) {
            std::fprintf(stderr, "respoints: %s:%d: want key,points[,extra]\n", csv, number);
            return 1;
        }
        resultscore::ResultPointRecord r;
        r.key = uint16_t(v[0]);
        r.points = uint16_t(v[1]);
        // "7,100" gives key 7, points 100 and extra 0.
        r.extra = v.size() > 2 ? uint16_t(v[2]) : 0;
        records.push_back(r);
    }
    // The output is opened only after the whole source has parsed, so a bad line leaves an
    // existing file as it was.
    const std::vector<uint8_t> bytes = resultscore::WriteResultPoints(records);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing pushes out buffered bytes so that a late write error shows here. A failed open also
    // ends up here, because the stream is already in a failed state.
    if (!out.flush()) {
        std::fprintf(stderr, "respoints: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

int RpDump(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!ToolReadFile("respoints", path, bytes))
        return 1;
    // With 38-byte records, 76 bytes pass as two records, while 80 leave a remainder of 4 and are
    // refused.
    if (bytes.size() % resultscore::kResultPointRecordSize != 0) {
        std::fprintf(stderr, "respoints: %s: %zu bytes are not whole %zu-byte records\n", path, bytes.size(),
                     size_t(resultscore::kResultPointRecordSize));
        return 1;
    }
    const auto records = resultscore::ParseResultPoints(bytes.data(), bytes.size());
    std::printf("count %zu\n", records.size());
    for (const auto& r : records)
        std::printf("%u %u %u\n", unsigned(r.key), unsigned(r.points), unsigned(r.extra));
    return 0;
}

int RpEval(int argc, char** argv)
{
    std::array<int, 4> scores{}, maxima{};
    if (argc < 4)
        return ToolUsageError(kRespointsUsage);
    // The pairs hold pointers, so RpFour fills scores and maxima themselves and not copies.
    for (const auto& [text, four] : {std::pair{argv[2], &scores}, std::pair{argv[3], &maxima}}) {
        if (!RpFour(text, *four)) {
            // The four are summed in an int: each stays within an eighth of its range.
            std::fprintf(stderr, "respoints: %s: four whole numbers from %d to %d expected\n", text, INT_MIN / 8,
                         INT_MAX / 8);
            return ToolUsageError(kRespointsUsage);
        }
    }
    long long state = 0, mask = 3;
    // A matched option also consumes its value through the extra ++i. A missing or out-of-range
    // value falls through to the usage error, and a repeated option keeps its last value.
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--state" && i + 1 < argc && RpInt(argv[i + 1], INT_MIN, INT_MAX, state))
            ++i;
        else if (a == "--mask" && i + 1 < argc && RpInt(argv[i + 1], 0, 255, mask))
            ++i;
        else
            return ToolUsageError(kRespointsUsage);
    }
    const resultscore::Evaluation e = resultscore::Evaluate(int(state), int(mask), scores, maxima);
    std::printf("ranks");
    // DefLine is printed as a word, the other ranks as one letter. The temporary string lives
    // until printf returns, so its c_str() stays valid.
    for (resultscore::Rank r : e.ranks)
        std::printf(" %s", r == resultscore::Rank::DefLine ? "DEF_LINE" : std::string(1, RankLetter(r)).c_str());
    std::printf("\nscore %d maximum %d\nmultiplier %s\nbonus %d\n", e.scoreSum, e.maximumSum,
                resultscore::MultiplierText(e.multiplier).c_str(), e.bonus);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kRespointsUsage);
    if (argc < 2)
        return ToolUsageError(kRespointsUsage);
    const std::string cmd = argv[1];
    if (cmd == "build" && argc == 4)
        return RpBuild(argv[2], argv[3]);
    if (cmd == "dump" && argc == 3)
        return RpDump(argv[2]);
    // Only eval takes a variable number of arguments, so it checks the count itself.
    if (cmd == "eval")
        return RpEval(argc, argv);
    return ToolUsageError(kRespointsUsage);
}
