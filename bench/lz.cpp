// LZ decoding beside zlib inflate and memcpy (MB/s of output), and name keys
// beside zlib's crc32. The same bytes feed every contender of a pair; the
// ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/core/lz.h"
#include "engine/core/name_hash.h"

using namespace ov::core;

namespace {

// A mix shaped like the game's data: comma-separated text tables, fixed-size
// binary records with small fields, and a share of incompressible bytes
// (already-compressed images and sounds).
std::vector<uint8_t> MakeGameLikeData(size_t size)
{
    // The fixed seed gives the same stream of numbers on every run. The order in which the rng()
    // arguments of the snprintf call are evaluated is left to the compiler, so another compiler
    // may build different text rows.
    std::mt19937 gen(1234);
    auto rng = [&gen] { return static_cast<unsigned>(gen()); };
    // Twelve entries, matching the rng() % 12 used for both word columns; change the two together.
    static const char* const words[] = {"troop",   "side",     "hex",   "supply",
                                        "attack",  "base",     "tank",  "fighter",
                                        "cruiser", "infantry", "radar", "\x90\xED\x8E\xD4"};
    std::vector<uint8_t> out;
    out.reserve(size + 64);
    while (out.size() < size) {
        // Kinds 0 to 5 give a text row, 6 to 8 a record and 9 noise. The 60/30/10 split counts
        // chunks, not bytes, since the chunks differ in length.
        const uint32_t kind = rng() % 10;
        if (kind < 6) { // a text row
            char line[160];
            // A row is at most 41 bytes, so n is the full length and line + n stays within the
            // buffer. The cast to int comes before the subtraction so that the column runs from
            // -10 to 39.
            const int n = std::snprintf(line, sizeof(line), "%s_%u,%u,%u,%s,%d,\xE2\x97\x8B,%u\r\n",
                                        words[rng() % 12], rng() % 400, rng() % 100, rng() % 2000,
                                        words[rng() % 12], static_cast<int>(rng() % 50) - 10, rng() % 8);
            out.insert(out.end(), line, line + n);
        } else if (kind < 9) { // a 64-byte record
            // Only the first byte of each four-byte group is set: 0 to 199 in the first four
            // groups, 0 to 7 in the other twelve. The remaining 48 bytes stay zero.
            uint8_t rec[64] = {};
            for (int i = 0; i < 16; ++i)
                rec[i * 4] = static_cast<uint8_t>(rng() % (i < 4 ? 200 : 8));
            out.insert(out.end(), rec, rec + sizeof(rec));
        } else { // noise
            for (int i = 0; i < 96; ++i)
                out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    // The last chunk usually runs past size; the cut makes the length exact.
    out.resize(size);
    return out;
}

struct Corpus
{
    std::vector<uint8_t> raw;
    std::vector<uint8_t> lz;
    std::vector<uint8_t> zlib;

    // 4 << 20 is 4,194,304 bytes, which fits the int32_t count that LzDecode returns.
    Corpus() : raw(MakeGameLikeData(4 << 20))
    {
        lz = LzEncode(raw.data(), raw.size());
        // zsize goes in as the buffer's capacity, zlib's worst case for this input, and comes back
        // as the length written. The second resize trims to that length, because BM_ZlibInflate
        // passes zlib.size() as the stream's length.
        uLongf zsize = compressBound(raw.size());
        zlib.resize(zsize);
        compress2(zlib.data(), &zsize, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
        zlib.resize(zsize);
        std::printf("corpus: %zu bytes; LZ stream %zu bytes (%.1f%%), zlib %zu bytes (%.1f%%)\n", raw.size(),
                    lz.size(), 100.0 * lz.size() / raw.size(), zlib.size(), 100.0 * zlib.size() / raw.size());
    }
};

const Corpus& GetCorpus()
{
    // Built on the first call and shared from then on, so the streams are encoded once per
    // process.
    static const Corpus corpus;
    return corpus;
}

void BM_LzDecode(benchmark::State& state)
{
    const Corpus& c = GetCorpus();
    // Allocated before the loop, so the timing covers decoding into memory that is already there.
    std::vector<uint8_t> out(c.raw.size());
    for (auto _ : state) {
        const int32_t n = LzDecode(c.lz.data(), c.lz.size(), out.data(), out.size());
        if (n != static_cast<int32_t>(c.raw.size()))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // The full comparison runs once, after the timed loop; inside it only the returned length is
    // checked.
    if (out != c.raw)
        state.SkipWithError("decode differs");
    // Counts decoded bytes, not compressed ones, so the rate compares directly with inflate and
    // memcpy.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.raw.size()));
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Corpus& c = GetCorpus();
    std::vector<uint8_t> out(c.raw.size());
    for (auto _ : state) {
        // uncompress reads n as the room available and overwrites it with the length produced, so
        // it is set again for each iteration.
        uLongf n = out.size();
        if (uncompress(out.data(), &n, c.zlib.data(), c.zlib.size()) != Z_OK || n != c.raw.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.raw.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    const Corpus& c = GetCorpus();
    std::vector<uint8_t> out(c.raw.size());
    for (auto _ : state) {
        std::memcpy(out.data(), c.raw.data(), c.raw.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so the repeated copy cannot be
        // dropped as a dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.raw.size()));
}

// Name keys: the paths the game hashes, and one long buffer.
const std::vector<std::string>& Names()
{
    // For i = 3 the name is DATA/SLG/MAP3/TABLE_21.DAT.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 256; ++i)
            v.push_back("DATA/SLG/MAP" + std::to_string(i) + "/TABLE_" + std::to_string(i * 7) + ".DAT");
        return v;
    }();
    return names;
}

int64_t NameBytes()
{
    int64_t n = 0;
    for (const std::string& s : Names())
        n += static_cast<int64_t>(s.size());
    return n;
}

void BM_CalcNameHashNames(benchmark::State& state)
{
    // One iteration hashes the whole list, which is why the byte count is iterations times
    // NameBytes().
    for (auto _ : state)
        for (const std::string& s : Names())
            benchmark::DoNotOptimize(CalcNameHash(s.data(), s.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * NameBytes());
}

void BM_Crc32Names(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& s : Names())
            benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * NameBytes());
}

void BM_CalcNameHashBuffer(benchmark::State& state)
{
    const Corpus& c = GetCorpus();
    // 65,536 bytes from the start of the corpus; BM_Crc32Buffer must use the same length for their
    // ratio to hold.
    const size_t n = 64 << 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcNameHash(c.raw.data(), n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_Crc32Buffer(benchmark::State& state)
{
    const Corpus& c = GetCorpus();
    const size_t n = 64 << 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, c.raw.data(), uInt(n)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

// main looks these names up as strings. Adding an argument to a registration would put a suffix on
// its name, and its ratio would no longer be printed.
BENCHMARK(BM_LzDecode);
BENCHMARK(BM_ZlibInflate);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_CalcNameHashNames);
BENCHMARK(BM_Crc32Names);
BENCHMARK(BM_CalcNameHashBuffer);
BENCHMARK(BM_Crc32Buffer);

// Keeps each benchmark's CPU time per iteration (steadier than wall time on
// a shared machine) to print ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The base call prints the usual table. Failed runs and aggregates such as means are left out,
    // and with repetitions the last one overwrites the earlier ones.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    std::map<std::string, double> times;
};

// Prints nothing if either benchmark has no recorded time, for instance when a command-line filter
// left it out.
void PrintRatio(const RatioReporter& rep, const char* what, const char* ours, const char* theirs)
{
    const auto a = rep.times.find(ours);
    const auto b = rep.times.find(theirs);
    if (a == rep.times.end() || b == rep.times.end() || a->second <= 0)
        return;
    // Both sides handle the same bytes per iteration, so the inverse ratio of times is the ratio
    // of rates: 2 ms for ours against 6 ms for theirs prints 3.00x. Both times must be in the same
    // unit.
    std::printf("%-40s %6.2fx\n", what, b->second / a->second);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Builds the corpus before any benchmark runs, so its summary line comes ahead of the table.
    GetCorpus();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (output rate of the first over the second):\n");
    PrintRatio(reporter, "LZ decode / zlib inflate", "BM_LzDecode", "BM_ZlibInflate");
    PrintRatio(reporter, "LZ decode / memcpy", "BM_LzDecode", "BM_Memcpy");
    PrintRatio(reporter, "CalcNameHash / crc32 (names)", "BM_CalcNameHashNames", "BM_Crc32Names");
    PrintRatio(reporter, "CalcNameHash / crc32 (64 KiB)", "BM_CalcNameHashBuffer", "BM_Crc32Buffer");
    benchmark::Shutdown();
    return 0;
}
