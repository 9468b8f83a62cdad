// Fuzz target: the scenario event file reader and its readable dump.
#include "tactics/screen/scenario_event_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ov::tactics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<ScenarioEventRecord, 100> records;
    ParseScenarioEventFile(data, size, records, "fuzz");
    // Every record the reader takes writes and reads back the same.
    std::array<uint8_t, evrec::RECORD_SIZE> bytes{};
    for (const ScenarioEventRecord& r : records) {
        WriteScenarioEventRecord(r, bytes.data());
        ScenarioEventRecord again;
        if (!ReadScenarioEventRecord(bytes.data(), again, nullptr) || !(again == r))
            std::abort();
    }
    std::vector<std::string> refusals;
    (void)DumpScenarioEventFile(std::vector<uint8_t>(data, data + size), &refusals);
    return 0;
}
