// Fuzz target: the broker table reader over arbitrary bytes.
#include "app/broker_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BrokerRecord> records;
    std::string why;
    if (ParseBrokerTable(data, size, records, &why))
        for (const BrokerRecord& r : records)
            (void)BrokerJoins(
                r, [](int stage, void*) { return stage % 2 == 0; }, nullptr);
    return 0;
}
