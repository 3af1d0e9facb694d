#include "compositing/row_kernels.h"

#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tavrel {

CpuFeatures cpuFeatures() {
    CpuFeatures cpu{};
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        cpu.sse2 = edx & (1u << 26);
        cpu.osxsave = ecx & (1u << 27);
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        cpu.avx2 = ebx & (1u << 5);
    if (cpu.osxsave) {
        // XGETBV by its bytes, so that this file needs no -mxsave.
        unsigned low, high;
        __asm__(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
        cpu.xcr0 = (static_cast<uint64_t>(high) << 32) | low;
    }
#endif
    return cpu;
}

RunnableRowKernels runnableRowKernels(const CpuFeatures &cpu) {
    RunnableRowKernels runnable{{&kPlainRowKernels}, 1};
#if defined(TAVREL_X86_ROW_KERNELS)
    if (!cpu.sse2)
        return runnable;
    runnable.sets[runnable.count++] = &kSse2RowKernels;
    // The YMM registers are only safe to use when the system saves them on a switch.
    const uint64_t ymmState = (1u << 1) | (1u << 2);
    if (cpu.avx2 && cpu.osxsave && (cpu.xcr0 & ymmState) == ymmState)
        runnable.sets[runnable.count++] = &kAvx2RowKernels;
#else
    (void)cpu;
#endif
    return runnable;
}

RunnableRowKernels runnableRowKernels() {
    return runnableRowKernels(cpuFeatures());
}

const RowKernels &chooseRowKernels(const RunnableRowKernels &runnable, const char *forced) {
    for (int k = 0; forced && k < runnable.count; ++k)
        if (std::strcmp(runnable.sets[k]->name, forced) == 0)
            return *runnable.sets[k];
    return *runnable.sets[runnable.count - 1];
}

const RowKernels &selectRowKernels() {
    // Thread-safe initialisation: two instances may draw their first frames at once.
    static const RowKernels &chosen = []() -> const RowKernels & {
        // TAVREL_KERNELS is no setting: every set writes the same bytes. It lets the tests run
        // the sets that this machine's CPU would never be given through the real module.
        return chooseRowKernels(runnableRowKernels(), std::getenv("TAVREL_KERNELS"));
    }();
    return chosen;
}

} // namespace tavrel
