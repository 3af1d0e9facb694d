#include "dialog/config_dialog.h"
#include "plugin/module_entry.h"

namespace tavrel {

// The module's filter offers its configuration dialog to the host.
FilterDefinition logoFilterDefinition = logoFilterDefinitionWith(logoConfigProc);

} // namespace tavrel
