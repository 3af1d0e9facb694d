// The soak in tavrel.vdf under Wine: after every pass the module holds no heap block of its own,
// and from pass 1,000 to the last the process holds no more than a small fixed tolerance beyond.
#include "tests/reliability/crash_report.h"
#include "tests/reliability/process_memory.h"
#include "tests/reliability/soak_passes.h"
#include "tests/support/module_heap.h"
#include "tests/support/plugin_test.h"

namespace tavrel {

namespace {

constexpr int kMeasuredFrom = 1000;
constexpr std::size_t kHeapTolerance = 4096;
constexpr std::size_t kCommittedTolerance = 256 * 1024;

using ModuleSoak = PluginTest;

TEST_F(ModuleSoak, MemoryStaysFlatFromTheFirstThousandPassesToTheLast) {
    reportCrashesAndExit();
    ASSERT_TRUE(watchModuleHeap(library.handle));
    writeSoakBitmaps();
    HostSession &s = openInstance();
    // The runtime inside the module allocates for good on first use: pass 0 warms it up.
    ASSERT_EQ(runSoakPass(s, soakPlan(0)), "");
    markModuleHeap();

    ProcessMemory before{};
    for (int k = 1; k < kSoakPasses; ++k) {
        if (k == kMeasuredFrom)
            before = processMemory();
        const SoakPlan plan = soakPlan(k);
        setCrashContext("pass " + std::to_string(k));
        ASSERT_EQ(runSoakPass(s, plan), "") << "pass " << k;
        ASSERT_EQ(takeCaughtMessageBoxes().size(), plan.formatBox ? 1u : 0u) << "pass " << k;
        ASSERT_EQ(moduleBlocksSinceMark(), 0u) << "pass " << k;
        ASSERT_EQ(strayModuleFreesSinceMark(), 0) << "pass " << k;
    }
    const ProcessMemory after = processMemory();
    EXPECT_LE(after.crtHeapBytes, before.crtHeapBytes + kHeapTolerance)
        << "C runtime heap in use: " << before.crtHeapBytes << " at pass " << kMeasuredFrom;
    EXPECT_LE(after.committedPrivate, before.committedPrivate + kCommittedTolerance)
        << "private bytes: " << before.committedPrivate << " at pass " << kMeasuredFrom;
    EXPECT_EQ(after.nextHandle, before.nextHandle) << "a handle stayed open";
    std::printf("soak: C runtime heap %zu -> %zu bytes, private %zu -> %zu bytes, next handle "
                "%#lx -> %#lx\n",
                before.crtHeapBytes, after.crtHeapBytes, before.committedPrivate,
                after.committedPrivate, static_cast<unsigned long>(before.nextHandle),
                static_cast<unsigned long>(after.nextHandle));
}

} // namespace

} // namespace tavrel
