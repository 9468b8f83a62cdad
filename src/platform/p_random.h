// The C library's random generator as the game used it: one state per thread
// (a new thread starts seeded with 1), next = next * 1103515245 + 12345,
// result (next / 65536) % 32768, so 0..32767. Use these, never rand().
#pragma once

// Seeds the calling thread's generator with the multimedia timer's milliseconds.
void p_srand_time();
int p_rand();
