// Memory of the GL and video drivers in the sanitized build. The drivers keep
// allocations for the life of the process and are unloaded at exit, after
// which the leak checker can no longer tell their owner and reports them as
// ours. Inside this scope (around a driver's loading) the leak checker ignores
// what is allocated, and on leaving it the driver modules then loaded are kept
// loaded to the end, so the leak checker's list of driver libraries still
// recognises what they allocate later. In other builds the scope does nothing.
#pragma once

#if defined(OSTREVAN_SANITIZE)
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace ov::host {

class HostDriverAllocScope
{
public:
#if defined(OSTREVAN_SANITIZE)
    HostDriverAllocScope()
    {
        __lsan_disable();
    }
    ~HostDriverAllocScope()
    {
        __lsan_enable();
        dl_iterate_phdr(&PinDriverModule, nullptr);
    }
#else
    HostDriverAllocScope() {}
    ~HostDriverAllocScope() {} // not trivial: a scope variable is not "unused"
#endif
    HostDriverAllocScope(const HostDriverAllocScope&) = delete;
    HostDriverAllocScope& operator=(const HostDriverAllocScope&) = delete;

private:
#if defined(OSTREVAN_SANITIZE)
    static int PinDriverModule(dl_phdr_info* info, size_t, void*)
    {
        static const char* const kDrivers[] = {"mesa",   "gallium", "_dri",  "LLVM",
                                               "libEGL", "libGLX",  "libGL."};
        const char* name = info->dlpi_name;
        if (!name || !*name)
            return 0;
        for (const char* d : kDrivers)
            if (std::strstr(name, d)) {
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // a pin, never closed
                break;
            }
        return 0;
    }
#endif
};

}  // namespace ov::host
