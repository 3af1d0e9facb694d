#pragma once

#include <cstdio>
#include <string>

namespace tavrel {

// Writes line and a newline to out; an empty line is nothing to say, and writes nothing.
void printLine(std::FILE *out, const std::string &line);

} // namespace tavrel
