/*
 * Carries the trackbar's position into the record, then to the preview and the number field,
 * stopping early when the opacity is unchanged.
 */
#include "dialog/apply_opacity_slider.h"

#include <commctrl.h>

#include "dialog/dialog_ids.h"
#include "dialog/preview_requests.h"

void applyOpacitySlider(HWND dialog, LogoFilterData &data) {
    const auto position =
        static_cast<uint32_t>(SendDlgItemMessageA(dialog, IDC_OPACITY, TBM_GETPOS, 0, 0));
    if (position == data.opacity)
        return;
    data.opacity = position;
    previewRestartSystem(data);
    SetDlgItemInt(dialog, IDC_OPACITY_VALUE, data.opacity, FALSE);
}
