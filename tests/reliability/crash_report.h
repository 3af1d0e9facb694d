#pragma once

// Windows only. A fault that nothing catches ends the process at once, its code, address and the
// context last set on stderr, instead of waiting in Wine's crash dialog for a user.

#include <string>

namespace tavrel {

void reportCrashesAndExit();
// What the test is doing, for the report.
void setCrashContext(const std::string &context);

} // namespace tavrel
