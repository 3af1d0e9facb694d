#include "dialog/config_dialog.h"
#include "plugin/module_entry.h"

// The module's filter offers its configuration dialog to the host.
FilterDefinition logoFilterDefinition = logoFilterDefinitionWith(logoConfigProc);
