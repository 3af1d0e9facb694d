#include "plugin/module_entry.h"

namespace tavrel {

// Natively the plug-in has no dialog: the filter offers no configuration callback.
FilterDefinition logoFilterDefinition = logoFilterDefinitionWith(nullptr);

} // namespace tavrel
