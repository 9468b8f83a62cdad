// Fuzz target: the broker table reader over arbitrary bytes: numbers, names
// ended by their zero or by their field, offers up to the first weapon 0.
#include "app/broker_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ov::app;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BrokerRecord> records;
    std::string why;
    if (ParseBrokerTable(data, size, records, &why))
        for (const BrokerRecord& r : records) {
            if (r.name.size() > BROKER_NAME_BYTES || r.name.find('\0') != std::string::npos)
                __builtin_trap();
            (void)BrokerJoins(
                r, [](int stage, void*) { return stage % 2 == 0; }, nullptr);
        }
    return 0;
}
