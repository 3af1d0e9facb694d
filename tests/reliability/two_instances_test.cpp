// Two instances of tavrel.vdf, each with a logo of its own, render on two threads at once, as the
// host's pipeline threads may: every frame comes out as when the two render one after the other,
// nothing faults, and the module holds no heap block afterwards.
#include "tests/reliability/crash_report.h"
#include "tests/support/module_heap.h"
#include "tests/support/plugin_test.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrel {

namespace {

constexpr int32_t kWidth = 128, kHeight = 72;
constexpr uint32_t kFrames = 240; // per pass: before, through and after each instance's window
// Two good passes (the level of one pass's last frame carries into the next), then one whose
// start fails, reported through the host's Except to the session whose call it is.
constexpr int kPasses = 3;

struct InstancePlan {
    const char *logo;
    const char *mask; // null: no mask
    int32_t logoWidth, logoHeight;
    uint32_t x, y, opacity, startFrame, fadeInLength, duration, fadeOutLength;
    bool topDown; // frames as video tools hold them: the filter walks them with a negative pitch
    ExceptMode exceptMode;
    const char *badLogo, *badMask; // for the last pass
    const char *startError;
};

const InstancePlan kPlans[2] = {
    // Masked, and pulled back inside at the right and bottom edges; Except throws.
    {"logo_a.bmp", "mask_a.bmp", 37, 23, 100, 60, 220, 10, 60, 80, 60, false, ExceptMode::Throws,
     "logo_a.bmp", "logo_b.bmp", "Mask bmp file has different dimensions from logo bmp file."},
    // Opaque copies while held; Except returns.
    {"logo_b.bmp", nullptr, 50, 8, 3, 2, 255, 0, 30, 100, 90, true, ExceptMode::Returns,
     "missing.bmp", nullptr, "Couldn't load logo bmp file."},
};

uint32_t scramble(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    return value * 0x846CA68Bu;
}

void writeBitmaps() {
    for (int k = 0; k < 2; ++k) {
        const InstancePlan &p = kPlans[k];
        std::vector<uint32_t> pixels(static_cast<std::size_t>(p.logoWidth) * p.logoHeight);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = scramble(static_cast<uint32_t>(i) * 2 + k);
        writeTestBitmap(p.logo, p.logoWidth, p.logoHeight, pixels);
        if (p.mask) {
            for (uint32_t &pixel : pixels)
                pixel = scramble(pixel);
            writeTestBitmap(p.mask, p.logoWidth, p.logoHeight, pixels);
        }
    }
}

// Input frame f of instance k: other pixels in every frame and at every place.
FrameImage sourceFrame(int k, uint32_t f) {
    FrameImage frame = filledFrame(kWidth, kHeight, 0);
    frame.topRowFirst = kPlans[k].topDown;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = scramble(f * 0x10000u + static_cast<uint32_t>(i) * 4 + k);
    return frame;
}

// Instance 0 registers the filter, instance 1 shares that registration.
struct TwoInstances {
    std::unique_ptr<HostSession> sessions[2];

    explicit TwoInstances(const ModuleEntryPoints &entry) {
        for (int k = 0; k < 2; ++k) {
            sessions[k] = std::make_unique<HostSession>(entry, kPlans[k].exceptMode);
            HostSession &s = *sessions[k];
            if (k == 0)
                EXPECT_EQ(registerFilter(s), 0);
            else
                shareRegistration(s, *sessions[0]);
            std::string error;
            EXPECT_TRUE(createInstance(s, error)) << error;
            const InstancePlan &p = kPlans[k];
            auto &d = *static_cast<LogoFilterData *>(instanceData(s));
            setPath(d.logoPath, p.logo);
            setPath(d.maskPath, p.mask ? p.mask : "");
            d.useMask = p.mask != nullptr;
            d.x = p.x;
            d.y = p.y;
            d.opacity = p.opacity;
            d.startFrame = p.startFrame;
            d.fadeInLength = p.fadeInLength;
            d.duration = p.duration;
            d.fadeOutLength = p.fadeOutLength;
            setFrameFormat(s, kWidth, kHeight);
        }
    }
    ~TwoInstances() { unregisterFilter(*sessions[0]); }
};

// Every frame one instance drew, pass after pass.
using Rendering = std::vector<FramePixels>;

// Instance k's passes: start, every frame, end, with `step` before each call into the module.
// Always makes every call, so that two threads stepping together stay in step; returns what went
// otherwise than planned.
std::string renderPasses(HostSession &s, int k, Rendering &drawn,
                         const std::function<void()> &step) {
    const InstancePlan &plan = kPlans[k];
    std::string report;
    if (!startCatchingMessageBoxes())
        return "no message box hook on this thread";
    for (int pass = 0; pass < kPasses; ++pass) {
        const bool lastPass = pass == kPasses - 1;
        if (lastPass) {
            auto &d = *static_cast<LogoFilterData *>(instanceData(s));
            setPath(d.logoPath, plan.badLogo);
            setPath(d.maskPath, plan.badMask ? plan.badMask : "");
        }
        step();
        if (startPass(s) == lastPass)
            report += "pass " + std::to_string(pass) + (lastPass ? " started; " : " failed; ");
        for (uint32_t f = 0; f < kFrames; ++f) {
            FrameImage frame = sourceFrame(k, f);
            step();
            runFrame(s, frame, f);
            drawn.push_back(std::move(frame.pixels));
        }
        step();
        endPass(s);
    }
    stopCatchingMessageBoxes();
    if (s.errors != std::vector<std::string>{plan.startError})
        for (const std::string &error : s.errors)
            report += "Except: " + error + "; ";
    for (const CaughtMessageBox &box : takeCaughtMessageBoxes())
        report += "box: " + box.text + "; ";
    return report;
}

// Both threads wait for each other at every step, so that their calls into the module overlap.
class Barrier {
  public:
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        const unsigned generation = released;
        if (++waiting == 2) {
            waiting = 0;
            ++released;
            wake.notify_all();
            return;
        }
        wake.wait(lock, [&] { return released != generation; });
    }

  private:
    std::mutex mutex;
    std::condition_variable wake;
    int waiting = 0;
    unsigned released = 0;
};

void expectSameFrames(const Rendering &drawn, const Rendering &reference, int k) {
    ASSERT_EQ(drawn.size(), reference.size()) << "instance " << k;
    int differing = 0;
    for (std::size_t f = 0; f < drawn.size(); ++f)
        if (drawn[f] != reference[f] && differing++ == 0)
            ADD_FAILURE() << "instance " << k << ", pass " << f / kFrames << ", frame "
                          << f % kFrames << " differs from the one drawn alone";
    EXPECT_EQ(differing, 0) << "frames of instance " << k << " that differ";
}

using ConcurrentInstances = PluginTest;

TEST_F(ConcurrentInstances, RenderOnTwoThreadsAsOneAfterTheOther) {
    reportCrashesAndExit();
    writeBitmaps();
    Rendering reference[2];
    {
        TwoInstances alone(library.entry);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(renderPasses(*alone.sessions[k], k, reference[k], [] {}), "");
    }
    ASSERT_NE(reference[0][100], sourceFrame(0, 100).pixels) << "instance 0 drew nothing";
    ASSERT_NE(reference[1][100], sourceFrame(1, 100).pixels) << "instance 1 drew nothing";

    // The module loaded afresh: the two threads are also the first to choose its kernels, and
    // its runtime allocates for good then. Once more with the module warmed up, when it must
    // hold nothing after the passes.
    unloadModuleLibrary(library);
    std::string error;
    ASSERT_TRUE(loadModuleLibrary(fileBesideTestProgram("tavrel.vdf"), library, error)) << error;
    ASSERT_TRUE(watchModuleHeap(library.handle));
    for (const bool warmedUp : {false, true}) {
        const std::string run = warmedUp ? "module warmed up" : "module loaded afresh";
        SCOPED_TRACE(run);
        markModuleHeap();
        TwoInstances together(library.entry);
        Barrier barrier;
        Rendering drawn[2];
        std::string reports[2];
        std::thread threads[2];
        for (int k = 0; k < 2; ++k) {
            setCrashContext(run + ", two threads");
            threads[k] = std::thread([&, k] {
                reports[k] =
                    renderPasses(*together.sessions[k], k, drawn[k], [&] { barrier.wait(); });
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(reports[k], "") << "instance " << k;
            expectSameFrames(drawn[k], reference[k], k);
        }
        if (warmedUp) {
            EXPECT_EQ(moduleBlocksSinceMark(), 0u);
            EXPECT_EQ(strayModuleFreesSinceMark(), 0);
        }
    }
}

} // namespace

} // namespace tavrel
