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

// The test knob OSTREVAN_SEED: when it holds a number (0..4294967295), the
// seeds the program would take from the clock are that number instead, so
// a run by the same inputs meets the same numbers. False when it is unset
// (or not a number, which is reported once).
bool FixedSeed(unsigned* seed);
// The knob's text read: true with the number for "0".."4294967295" (digits
// only); false for null, empty or anything else.
bool ParseFixedSeed(const char* text, unsigned* seed);
// The calling thread's sequence restarted from the knob's seed, or else from
// clockSeed.
void CSrandClock(unsigned clockSeed);

} // namespace ov::core
