// Fuzz target: the back log's saved block over arbitrary bytes.
#include "app/back_log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace ov::app;


// Loads the input as a saved block into one log shared by all runs, reads its rows, then adds an
// entry and saves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GWinBackLog* log = new GWinBackLog(0, 0, 0, 0);
    std::vector<uint8_t> block(BACK_LOG_BLOCK_SIZE, 0);
    std::copy(data, data + std::min(size, block.size()), block.begin());
    log->LoadLog(block.data());
    for (int row = 0; row < BACK_LOG_ROWS; ++row)
        (void)log->RowEntry(row);
    MessageRecord m = log->GetEntry(0);
    // The entry holds raw input, so its count is forced into range and each line terminated before
    // it goes back in.
    m.lineCount = std::clamp(m.lineCount, 0, MESSAGE_LINES);
    for (int i = 0; i < MESSAGE_LINES; ++i)
        m.Line(i)[MESSAGE_LINE_BYTES - 1] = 0;
    log->AddMessage(m);
    log->SaveLog(block.data());
    return 0;
}
