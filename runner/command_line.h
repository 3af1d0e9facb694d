/*
 * Holds what one run was asked to do: parseCommandLine fills a RunnerOptions from argc and argv,
 * and its result tells whether options or error is to be used.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunnerOptions {
    std::string modulePath;
    std::vector<std::string> scriptLines; // replayed in order after init
    uint32_t firstSourceFrame = 0;
    bool describe = false;
    bool printScript = false;
    bool configure = false;
    bool exceptThrows = false;
    std::vector<std::string> inputs; // paired with outputs
    std::vector<std::string> outputs;
};

extern const char kRunnerUsage[];

bool parseCommandLine(int argc, char **argv, RunnerOptions &options, std::string &error);
