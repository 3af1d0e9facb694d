/*
 * Builds the list of timed work. Each Scene owns random pixel buffers, and benchCases() wraps the
 * kernel calls on them, and whole fade windows, in closures that hold a shared pointer to the
 * scene, so the buffers live as long as the cases do. The cases of one scene work on the same
 * frame, logo and mask pixels, so they must not run at the same time. A case's item count has to
 * match the work its closure does, since the rates are computed from it.
 */
#include "bench/bench_cases.h"

#include "compositing/fade_schedule.h"
#include "compositing/logo_alpha.h"
#include "compositing/logo_draw.h"
#include "compositing/row_kernels.h"

#include <cstring>
#include <memory>
#include <random>

namespace tavrel {

namespace {

// A frame with a logo and a mask of the logo's size, all random, the logo placed near the
// bottom-right corner as the default position puts it.
struct Scene {
    std::string name;
    // These own the pixels that frame, logo and mask point into. They come first because members
    // are initialised in declaration order and the records take data() from them. A copied Scene
    // would still point at the original's pixels, so scenes are built in place and passed by
    // shared pointer.
    std::vector<uint32_t> framePixels, logoPixels, maskPixels, copyTarget;
    FrameBuffer frame;
    LogoImage logo, mask;
    // A 640x360 logo on a 1920x1080 frame lands at x = 1270, y = 710. The logo must leave at least
    // 10 pixels each way, or the difference goes negative and wraps in the cast.
    uint32_t x, y;

    Scene(int32_t logoW, int32_t logoH, int32_t frameW, int32_t frameH)
        : name(std::to_string(logoW) + "x" + std::to_string(logoH) + "@" + std::to_string(frameW) +
               "x" + std::to_string(frameH)),
          framePixels(static_cast<std::size_t>(frameW) * frameH),
          logoPixels(static_cast<std::size_t>(logoW) * logoH), maskPixels(logoPixels.size()),
          copyTarget(logoPixels.size()), frame{framePixels.data(), frameW, frameH, frameW * 4},
          logo{logoW, logoH, logoPixels.data()}, mask{logoW, logoH, maskPixels.data()},
          x(static_cast<uint32_t>(frameW - logoW - 10)),
          y(static_cast<uint32_t>(frameH - logoH - 10)) {
        // The fixed seed gives the same pixels on every run, so timings of different runs compare
        // like with like.
        std::mt19937 random(1);
        for (auto *pixels : {&framePixels, &logoPixels, &maskPixels})
            for (uint32_t &p : *pixels)
                p = static_cast<uint32_t>(random());
    }
    double pixels() const { return static_cast<double>(logoPixels.size()); }
};

// The default window: fade-in 50, hold 125, fade-out 50, frames 25 to 250. Its whole run, and the
// fade-in alone, where every frame has a level of its own and so refreshes the logo's alpha.
void addWindowCases(std::vector<BenchCase> &cases, const std::shared_ptr<Scene> &scene,
                    const RowKernels &kernels, uint32_t opacity, bool useMask) {
    auto data = std::make_shared<LogoState>();
    setLogoDefaults(*data);
    data->x = scene->x;
    data->y = scene->y;
    data->opacity = opacity;
    data->useMask = useMask;
    // Copies the records, not the pixels: both still point into the scene's vectors.
    data->logo = scene->logo;
    data->mask = scene->mask;
    const uint32_t first = data->startFrame;
    const uint32_t last = first + data->fadeInLength + data->duration + data->fadeOutLength;
    // Both bounds are drawn. The closure shares data and scene but refers to the kernel set, which
    // must therefore outlive the cases.
    const auto frames = [scene, data, &kernels](uint32_t from, uint32_t to) {
        return [scene, data, &kernels, from, to] {
            for (uint32_t f = from; f <= to; ++f)
                renderLogoFrame(kernels, *data, f, scene->frame);
        };
    };
    // With the defaults the window case counts 250 - 25 + 1 = 226 frames.
    const std::string masked = useMask ? "_masked" : "";
    cases.push_back({"window" + masked, scene->name, kernels.name,
                     static_cast<double>(last - first + 1), true, frames(first, last)});
    // Frames 25 to 74, so 50 items; the - 1 is there because the upper bound is inclusive.
    cases.push_back({"fade" + masked, scene->name, kernels.name,
                     static_cast<double>(data->fadeInLength), true,
                     frames(first, first + data->fadeInLength - 1)});
}

} // namespace

std::vector<BenchCase> benchCases() {
    const RunnableRowKernels runnable = runnableRowKernels();
    std::vector<BenchCase> cases;
    for (auto scene : {std::make_shared<Scene>(640, 360, 1920, 1080),
                       std::make_shared<Scene>(100, 100, 720, 576)}) {
        const double px = scene->pixels();
        for (int k = 0; k < runnable.count; ++k) {
            // Refers to the set that the table points to, not to the local table, so the closures
            // stay valid after this function returns.
            const RowKernels &kernels = *runnable.sets[k];
            cases.push_back({"blend", scene->name, kernels.name, px, false, [scene, &kernels] {
                                 blendLogo(kernels, scene->frame, scene->logo, scene->x, scene->y);
                             }});
            cases.push_back({"copy", scene->name, kernels.name, px, false, [scene, &kernels] {
                                 copyLogoOpaque(kernels, scene->frame, scene->logo, scene->x,
                                                scene->y);
                             }});
            cases.push_back({"uniform_alpha", scene->name, kernels.name, px, false,
                             [scene, &kernels] { setUniformAlpha(kernels, scene->logo, 200); }});
            cases.push_back(
                {"masked_alpha", scene->name, kernels.name, px, false,
                 [scene, &kernels] { setMaskedAlpha(kernels, scene->logo, scene->mask, 200); }});
        }
        // The bound for the copy: the same bytes in one block.
        cases.push_back({"copy", scene->name, "memcpy", px, false, [scene] {
                             // For the larger logo this is 230400 pixels, or 921600 bytes, with no
                             // step from row to row.
                             std::memcpy(scene->copyTarget.data(), scene->logoPixels.data(),
                                         scene->logoPixels.size() * sizeof(uint32_t));
                         }});
        for (int k = 0; k < runnable.count; ++k) {
            addWindowCases(cases, scene, *runnable.sets[k], 255, false);
            addWindowCases(cases, scene, *runnable.sets[k], 200, true);
        }
    }
    return cases;
}

} // namespace tavrel
