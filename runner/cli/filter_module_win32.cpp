/*
 * Gives the runner its filter from a module file: openFilterModule loads it into one shared
 * library object and copies out its entry points, and closeFilterModule unloads that object.
 */
#include "runner/cli/filter_module.h"

#include "runner/host/module_library.h"

namespace tavrel {

const FilterSource kFilterSource = FilterSource::ModuleFile;

namespace {
ModuleLibrary library;
} // namespace

bool openFilterModule(const std::string &path, ModuleEntryPoints &entry, std::string &error) {
    if (!loadModuleLibrary(path, library, error))
        return false;
    entry = library.entry;
    return true;
}

void closeFilterModule() {
    unloadModuleLibrary(library);
}

} // namespace tavrel
