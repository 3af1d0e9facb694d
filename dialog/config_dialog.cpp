#include "dialog/config_dialog.h"

// Until the dialog exists, configuring changes nothing and counts as cancelled.
int __cdecl logoConfigProc(FilterActivation *, const FilterFunctions *, HWND) { return 1; }
