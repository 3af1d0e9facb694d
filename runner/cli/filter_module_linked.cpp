#include "runner/cli/filter_module.h"

#include "plugin/module_entry.h"

namespace tavrel {

const FilterSource kFilterSource = FilterSource::LinkedIn;

bool openFilterModule(const std::string &, ModuleEntryPoints &entry, std::string &) {
    // One program, one unwinder: Except may throw through the plug-in's frames.
    entry =
        ModuleEntryPoints{VirtualdubFilterModuleInit2, VirtualdubFilterModuleDeinit, nullptr, true};
    return true;
}

void closeFilterModule() {}

} // namespace tavrel
