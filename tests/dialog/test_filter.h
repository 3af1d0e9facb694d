#pragma once

#include "host/host_abi.h"

// The filter definition as the host holds it after registration, with its module set.
FilterDefinition *tavrelFilter();

// A module record naming a module that holds no dialog template.
FilterModule *moduleWithoutTemplate();
