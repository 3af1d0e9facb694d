/*
 * Moves six edits into the record as a unit: all are read into a local array, compared with the
 * record, then stored together. kNumericEdits and fields are matched by index, so both must keep
 * the same order.
 */
#include "dialog/read_numeric_fields.h"

#include <cstddef>

#include "dialog/dialog_ids.h"
#include "dialog/preview_requests.h"

namespace {

// The edits in the order they are read, and so in the order a bad one is reported.
const int kNumericEdits[] = {IDC_X,       IDC_Y,        IDC_START_FRAME,
                             IDC_FADE_IN, IDC_DURATION, IDC_FADE_OUT};
constexpr std::size_t kCount = sizeof kNumericEdits / sizeof kNumericEdits[0];

} // namespace

void readNumericFields(HWND dialog, LogoFilterData &data) {
    uint32_t *const fields[kCount] = {&data.x,          &data.y,
                                      &data.startFrame, &data.fadeInLength,
                                      &data.duration,   &data.fadeOutLength};
    uint32_t values[kCount];
    for (std::size_t i = 0; i < kCount; ++i) {
        BOOL read = FALSE;
        // GetDlgItemInt returns 0 for a failed read too; only the flag tells it from a typed 0.
        // With X "12" and Y empty, the loop returns at i = 1 and the record keeps its old x.
        values[i] = GetDlgItemInt(dialog, kNumericEdits[i], &read, FALSE);
        if (!read) {
            SetFocus(GetDlgItem(dialog, kNumericEdits[i]));
            MessageBeep(MB_ICONWARNING);
            return;
        }
    }

    bool changed = false;
    for (std::size_t i = 0; i < kCount; ++i)
        changed = changed || values[i] != *fields[i];
    if (!changed)
        return;

    for (std::size_t i = 0; i < kCount; ++i)
        *fields[i] = values[i];
    previewRedoFrame(data);
}
