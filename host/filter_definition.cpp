#include "host/filter_definition.h"

#include "compositing/logo_filter_data.h"
#include "host/description.h"
#include "host/lifecycle_callbacks.h"
#include "host/script_line.h"

#ifdef _WIN32
#include "dialog/config_dialog.h"
constexpr FilterConfigProc kConfigProc = logoConfigProc;
#else
constexpr FilterConfigProc kConfigProc = nullptr; // the dialog exists on Windows only
#endif

namespace {
// The table's slot is typed for a function with a result; GCC lets void (*)() stand between.
ScriptFunctionPtr asScriptFunction(ScriptVoidFunctionPtr function) {
    return reinterpret_cast<ScriptFunctionPtr>(reinterpret_cast<void (*)()>(function));
}
} // namespace

ScriptFunctionDef logoScriptFunctions[3] = {
    {asScriptFunction(logoScriptConfig), "Config", "0iiiiiiisis"},
    {asScriptFunction(logoScriptConfig), nullptr, "0iiiiiiisi"}, // "Config" without the mask path
    {nullptr, nullptr, nullptr},
};

CScriptObject logoScriptObject = {nullptr, logoScriptFunctions, nullptr};

FilterDefinition logoFilterDefinition = {
    nullptr, // next
    nullptr, // prev
    nullptr, // module: the host's copy carries it
    "Tavrel (1.1)",
    "Logo with alpha mask and fading",
    "Vaskorin",
    nullptr, // private_data
    sizeof(LogoFilterData),
    logoInitProc,
    nullptr, // deinitProc
    logoRunProc,
    logoParamProc,
    kConfigProc,
    logoStringProc,
    logoStartProc,
    logoEndProc,
    &logoScriptObject,
    logoFssProc,
    nullptr, // stringProc2
    nullptr, // serializeProc
    nullptr, // deserializeProc
    nullptr, // copyProc
};
