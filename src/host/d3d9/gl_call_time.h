// The calling thread's CPU time spent inside the device's GL sections (draw
// flushes, indexed draws, clears, texture and buffer uploads, read-backs,
// the present and the finish), summed as they run. Nested sections count
// once. For the frame benchmarks: the part of a frame's main-thread CPU the
// GL driver takes.
#pragma once

#include <cstdint>

namespace ov::host {

// Nanoseconds of this thread's CPU inside GL sections so far.
uint64_t HostGlCallCpuNs();

class HostGlSection
{
public:
    HostGlSection();
    ~HostGlSection();
    HostGlSection(const HostGlSection&) = delete;
    HostGlSection& operator=(const HostGlSection&) = delete;
};

}  // namespace ov::host
