// The soak on the plug-in linked into the test: the runner's host session calls its entry points
// and callbacks directly. Run under valgrind and ASan, where any leak or stray access fails it.
#include "plugin/module_entry.h"
#include "tests/reliability/soak_passes.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrel {

namespace {

// The plans reach every way a start ends, with Except returning and throwing, and every frame size.
TEST(Soak, PlansCoverEveryOutcome) {
    std::map<std::string, int> outcomes;
    std::map<std::pair<int32_t, int32_t>, int> frameSizes;
    for (int k = 0; k < kSoakPasses; ++k) {
        const SoakPlan plan = soakPlan(k);
        const std::string outcome = plan.startError ? plan.startError : "started";
        ++outcomes[outcome + (plan.exceptThrows ? ", throws" : ", returns")];
        ++frameSizes[{plan.frameWidth, plan.frameHeight}];
    }
    EXPECT_EQ(outcomes.size(), 8u);
    for (const auto &[outcome, count] : outcomes)
        EXPECT_GE(count, 10) << outcome;
    EXPECT_EQ(frameSizes.size(), 5u);
}

TEST(Soak, PassesOnOneInstanceComeOutAsPlanned) {
    writeSoakBitmaps();
    HostSession session(ModuleEntryPoints{VirtualdubFilterModuleInit2, VirtualdubFilterModuleDeinit,
                                          nullptr, true});
    ASSERT_EQ(registerFilter(session), 0);
    std::string error;
    ASSERT_TRUE(createInstance(session, error)) << error;
    for (int k = 0; k < kSoakPasses; ++k)
        ASSERT_EQ(runSoakPass(session, soakPlan(k)), "") << "pass " << k;
    unregisterFilter(session);
}

} // namespace

} // namespace tavrel
