#pragma once

#include "compositing/logo_filter_data.h"
#include "host/host_abi.h"

// The dialog's requests to the host's preview, all through the record. A host may configure
// without a preview; the dialog then works the same and asks for nothing.

inline void previewInitButton(const LogoFilterData &data, HWND button) {
    if (data.preview)
        data.preview->InitButton(button);
}

inline void previewToggle(const LogoFilterData &data, HWND dialog) {
    if (data.preview)
        data.preview->Toggle(dialog);
}

inline void previewRedoFrame(const LogoFilterData &data) {
    if (data.preview)
        data.preview->RedoFrame();
}

// Ends and starts the filter system again, so that the start callback reloads the bitmaps.
inline void previewRestartSystem(const LogoFilterData &data) {
    if (data.preview) {
        data.preview->UndoSystem();
        data.preview->RedoSystem();
    }
}

inline void previewClose(const LogoFilterData &data) {
    if (data.preview)
        data.preview->Close();
}
