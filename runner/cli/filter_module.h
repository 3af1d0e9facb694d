#pragma once

// The filter the runner drives: the module file named on the command line, loaded as the host
// loads it (Windows), or the plug-in's own code linked into the runner (native), reached through
// the same entry points.

#include "runner/cli/command_line.h"
#include "runner/host/host_session.h"

#include <string>

namespace tavrel {

extern const FilterSource kFilterSource;

// path is the module file; the linked-in filter ignores it.
bool openFilterModule(const std::string &path, ModuleEntryPoints &entry, std::string &error);
void closeFilterModule();

} // namespace tavrel
