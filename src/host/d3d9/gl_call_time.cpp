// CPU time of GL sections per thread.
#include "host/d3d9/gl_call_time.h"

#include <ctime>

namespace ov::host {

namespace {

thread_local uint64_t tTotalNs = 0;
thread_local uint64_t tStartNs = 0;
// Sections open on this thread. Only the outermost one reads the clock, so nested ones add
// nothing.
thread_local int tDepth = 0;

uint64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

} // namespace

uint64_t HostGlCallCpuNs()
{
    // Time in a section still open is missing here until the outermost one ends.
    return tTotalNs;
}

HostGlSection::HostGlSection()
{
    if (tDepth++ == 0)
        tStartNs = ThreadCpuNs();
}

HostGlSection::~HostGlSection()
{
    if (--tDepth == 0)
        tTotalNs += ThreadCpuNs() - tStartNs;
}

}  // namespace ov::host
