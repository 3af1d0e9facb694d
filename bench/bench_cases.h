#pragma once

#include <functional>
#include <string>
#include <vector>

// One piece of work to time: run() does it once and handles `items` pixels, or frames for a
// whole fade window.
struct BenchCase {
    std::string kernel;  // blend, copy, uniform_alpha, masked_alpha, window, window_masked
    std::string scene;   // logo size @ frame size
    std::string variant; // a row kernel set's name, or memcpy beside the copy
    double items;
    std::function<void()> run;

    std::string name() const { return kernel + "/" + scene + "/" + variant; }
};

// Every kernel and the fade window on both scenes, for every runnable kernel set, plain first.
std::vector<BenchCase> benchCases();
