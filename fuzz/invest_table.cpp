// Fuzz target: the investment table reader over arbitrary bytes.
#include "app/invest_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ov::app;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<InvestWorkRow> rows;
    std::string why;
    ParseInvestTable(data, size, rows, &why);
    return 0;
}
