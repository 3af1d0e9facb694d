#include "dialog/config_dialog.h"

#include "compositing/logo_filter_data.h"
#include "dialog/dialog_ids.h"
#include "dialog/logo_dlg_proc.h"

int __cdecl logoConfigProc(FilterActivation *fa, const FilterFunctions *, HWND parent) {
    auto &data = *static_cast<LogoFilterData *>(fa->filter_data);
    data.preview = fa->ifp;
    return static_cast<int>(DialogBoxParamA(fa->filter->module->hInstModule,
                                            MAKEINTRESOURCEA(IDD_LOGO_CONFIG), parent, logoDlgProc,
                                            reinterpret_cast<LPARAM>(&data)));
}
