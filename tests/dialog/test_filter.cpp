#include "tests/dialog/test_filter.h"

#include "dialog/config_dialog.h"

// Until the module exists, the test program itself carries the dialog and its template.
FilterDefinition *tavrelFilter() {
    static FilterModule module = {nullptr, nullptr, GetModuleHandleA(nullptr), nullptr, nullptr};
    static FilterDefinition definition = [] {
        FilterDefinition d = {};
        d.module = &module;
        d.configProc = logoConfigProc;
        return d;
    }();
    return &definition;
}

FilterModule *moduleWithoutTemplate() {
    static FilterModule module = {nullptr, nullptr, GetModuleHandleA("kernel32.dll"), nullptr,
                                  nullptr};
    return &module;
}
