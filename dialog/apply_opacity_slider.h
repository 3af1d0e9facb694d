#pragma once

#include <windows.h>

#include "compositing/logo_filter_data.h"

// Takes the trackbar's position as the opacity; a new value restarts the filter system, which
// rewrites the logo's alpha, and is shown beside the trackbar.
void applyOpacitySlider(HWND dialog, LogoFilterData &data);
