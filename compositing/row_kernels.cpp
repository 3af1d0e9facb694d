#include "row_kernels.h"

RunnableRowKernels runnableRowKernels() {
    RunnableRowKernels runnable{{&kPlainRowKernels}, 1};
#if defined(TAVREL_ROW_KERNELS_SSE2) || defined(TAVREL_ROW_KERNELS_AVX2)
    __builtin_cpu_init();
#endif
#if defined(TAVREL_ROW_KERNELS_SSE2)
    if (__builtin_cpu_supports("sse2"))
        runnable.sets[runnable.count++] = &kSse2RowKernels;
#endif
#if defined(TAVREL_ROW_KERNELS_AVX2)
    // Also false when the system does not save the AVX registers.
    if (__builtin_cpu_supports("avx2"))
        runnable.sets[runnable.count++] = &kAvx2RowKernels;
#endif
    return runnable;
}

const RowKernels &selectRowKernels() {
    static const RowKernels &chosen = [] {
        const RunnableRowKernels runnable = runnableRowKernels();
        return *runnable.sets[runnable.count - 1];
    }();
    return chosen;
}
