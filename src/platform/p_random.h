// The C library's random generator as the game calls it through the platform
// layer: the shared generator of c_rand.h, one state per thread (a new thread
// starts seeded with 1), numbers 0..32767. Use these, never rand().
#pragma once

namespace ov::platform {

// Seeds the calling thread's generator with the multimedia timer's
// milliseconds (or with OSTREVAN_SEED, see c_rand.h).
void p_srand_time();
int p_rand();

}  // namespace ov::platform
