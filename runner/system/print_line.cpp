/*
 * Prints through a "%s" format, so percent signs in line stay literal.
 */
#include "runner/system/print_line.h"

namespace tavrel {

void printLine(std::FILE *out, const std::string &line) {
    if (!line.empty())
        std::fprintf(out, "%s\n", line.c_str());
}

} // namespace tavrel
