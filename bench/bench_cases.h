#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavrel {

// One piece of work to time: run() does it once and handles `items` pixels, or frames for the
// cases that draw frames of the fade window.
struct BenchCase {
    // blend, copy, uniform_alpha, masked_alpha; frames: window, window_masked, fade, fade_masked
    std::string kernel;
    std::string scene;   // logo size @ frame size
    std::string variant; // a row kernel set's name, or memcpy beside the copy
    double items;
    bool frames; // items are frames, not pixels
    std::function<void()> run;

    std::string name() const { return kernel + "/" + scene + "/" + variant; }
};

// Every kernel and the fade window on both scenes, for every runnable kernel set, plain first.
std::vector<BenchCase> benchCases();

} // namespace tavrel
