// The C library's random numbers, as the game used them: 0..32767 from a
// linear congruential generator, one state per thread (seed 1 on each new
// thread, as the C library starts). Using our own generator instead of the
// system's rand keeps sequences identical on every machine, so tests and
// replays can pin them.
#pragma once

namespace ov::core {

constexpr int C_RAND_MAX = 32767;

// The calling thread's next number, 0..C_RAND_MAX.
int CRand();
// Restarts the calling thread's sequence.
void CSrand(unsigned seed);

} // namespace ov::core
