#pragma once

// Resource ids of the configuration dialog, shared by the resource script and the code: plain
// defines only, so that the resource compiler can read this file too.

#define IDD_LOGO_CONFIG 241

#define IDC_STATIC 65535 // labels and group boxes, never addressed

#define IDC_PREVIEW 3
#define IDC_START_FRAME 1003
#define IDC_FADE_IN 1021
#define IDC_DURATION 1022
#define IDC_FADE_OUT 1023
#define IDC_MASK_PATH 1152
#define IDC_X 1153
#define IDC_Y 1154
#define IDC_LOGO_BROWSE 1282
#define IDC_MASK_BROWSE 1283
#define IDC_USE_MASK 1380
#define IDC_LOGO_PATH 1381
#define IDC_X_SPIN 1389
#define IDC_Y_SPIN 1390
#define IDC_OPACITY 1391
#define IDC_OPACITY_VALUE 1392
