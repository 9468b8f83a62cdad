// Fuzz target: the effect table file, then one run of every effect kind
// (and a kind outside the table) through its updates.
#include "tactics/effects.h"

#include <cstddef>
#include <cstdint>

using namespace ov::tactics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetEffectTable();
    ParseEffectTable(data, size);
    for (int kind : {0, 1, 2, 3, 4, 5, 70}) {
        GOEffect e;
        e.inUse = true;
        e.Attach(nullptr, kind);
        for (int i = 0; i < 64 && e.IsRunning(); ++i)
            e.Update();
    }
    return 0;
}
