/*
 * Shows the session's preview frame in a plain Win32 window, scaled down when the screen is too
 * small for it. Opening stores a pointer to the RunnerPreview in the window, and painting, closing
 * and redrawing reach the session through it, so the preview must outlive the window. Closing by
 * the user only changes the preview's shown state; the window is destroyed by a separate call.
 */
#include "runner/preview_window.h"

#include "runner/host_session.h"
#include "runner/runner_preview.h"

#include <algorithm>
#include <cmath>

namespace {

const char kWindowClass[] = "TavrelRunnerPreview";
constexpr double kLargestShareOfScreen = 0.9;

// The client size: the frame's, or scaled down to fit the work area, keeping its shape.
SIZE clientSizeFor(const FrameImage &frame, const RECT &workArea) {
    // The smallest of three factors wins, and 1.0 keeps small frames from being enlarged. A
    // 3840x2160 frame on a 1920x1040 work area gives 0.45 and 0.4333, so the client area becomes
    // 1664x936.
    const double fit =
        std::min({1.0, kLargestShareOfScreen * (workArea.right - workArea.left) / frame.width,
                  kLargestShareOfScreen * (workArea.bottom - workArea.top) / frame.height});
    // A very long, thin frame could round to zero in one direction; one pixel is the least.
    return {std::max(1L, std::lround(frame.width * fit)),
            std::max(1L, std::lround(frame.height * fit))};
}

std::string captionOf(const HostSession &session, const SIZE &client) {
    std::string caption = "Tavrel preview: frame " + std::to_string(session.previewSourceFrame);
    // Whole percent, rounded down: 1664 of 3840 pixels shows as 43%.
    if (client.cx != session.previewFrame.width)
        caption += " (" + std::to_string(client.cx * 100 / session.previewFrame.width) + "%)";
    // Without a running pass the picture is the unfiltered frame, and the latest error, if there
    // is one, is given as the reason.
    if (!session.passRunning)
        caption +=
            session.errors.empty() ? ", not filtered" : ", not filtered: " + session.errors.back();
    return caption;
}

void paint(HWND window, const HostSession &session) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const FrameImage &frame = session.previewFrame;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = frame.width;
    // A DIB with positive height starts at its bottom row; a negative height tells GDI that the
    // top row comes first. The wrong sign would show the picture upside down.
    info.bmiHeader.biHeight = frame.topRowFirst ? -frame.height : frame.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32; // the fourth byte is no colour to GDI either
    info.bmiHeader.biCompression = BI_RGB;
    const bool scaled = client.right != frame.width || client.bottom != frame.height;
    // HALFTONE averages pixels when shrinking, which costs time and is pointless at full size.
    // Windows wants the brush origin set again after this mode is chosen, hence the next call.
    SetStretchBltMode(dc, scaled ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, frame.width, frame.height,
                  frame.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    EndPaint(window, &paint);
}

LRESULT CALLBACK previewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *preview = reinterpret_cast<RunnerPreview *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT:
        // The pointer is stored only after CreateWindowExA returns, so messages sent during
        // creation find null here and get the default handling.
        if (preview) {
            paint(window, preview->session);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // A nonzero result says the background is done, which avoids a flash before each repaint.
        return 1; // the frame covers the whole client area
    case WM_CLOSE:
        if (preview) {
            // Returning 0 afterwards keeps DefWindowProcA from destroying the window itself; what
            // follows is up to the button callback.
            preview->Display(nullptr, false); // as the button would
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerWindowClass() {
    // A class name can be registered only once per module, so the static runs this on the first
    // call and later calls reuse its result.
    static const ATOM atom = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = previewWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass);
    }();
    return atom != 0;
}

} // namespace

bool displayAvailable(std::string &why) {
    // Wine names the graphics driver of the desktop through a property of its window; Windows
    // itself has none, and always a display for its user.
    const HANDLE guid = GetPropA(GetDesktopWindow(), "__wine_display_device_guid");
    if (!guid)
        return true;
    char name[64] = "";
    if (!GlobalGetAtomNameA(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(guid)), name,
                            sizeof name))
        return true;
    const std::string key =
        std::string("System\\CurrentControlSet\\Control\\Video\\{") + name + "}\\0000";
    char driver[64] = "";
    DWORD size = sizeof driver;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "GraphicsDriver", RRF_RT_REG_SZ, nullptr,
                     driver, &size) != ERROR_SUCCESS ||
        std::string(driver) != "null")
        return true;
    why = "--configure needs a display, and Wine runs without one here (no X display in "
          "DISPLAY): run it on a desktop";
    return false;
}

HWND openPreviewWindow(RunnerPreview &preview, HWND owner) {
    const HostSession &session = preview.session;
    if (!session.hasPreviewFrame || !registerWindowClass())
        return nullptr;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // With no owner this picks the primary monitor; otherwise the one the owner is on.
    GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT &work = monitor.rcWork;
    const SIZE client = clientSizeFor(session.previewFrame, work);
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, client.cx, client.cy};
    // Grows the rectangle by caption and borders, so left and top turn negative and the outer size
    // has to be taken as a difference.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;

    // Beside the owner where there is room, else against the work area's right edge.
    RECT ownerRect = {work.left, work.top, work.left, work.top};
    if (owner)
        GetWindowRect(owner, &ownerRect);
    // With a work area 1920 wide, an owner ending at 1500 and a width of 600, the window would
    // reach 2100, so x becomes 1320. The work area's left and top edges are the lower limits,
    // which keeps the caption reachable.
    int x = ownerRect.right, y = ownerRect.top;
    if (x + width > work.right)
        x = std::max<int>(work.left, work.right - width);
    if (y + height > work.bottom)
        y = std::max<int>(work.top, work.bottom - height);

    const HWND window =
        CreateWindowExA(0, kWindowClass, captionOf(session, client).c_str(), style, x, y, width,
                        height, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return nullptr;
    // Has to come before the window is shown, or the first WM_PAINT would find no session to draw.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&preview));
    // The dialog keeps the focus: its edits act when they lose it.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    return window;
}

void redrawPreviewWindow(HWND window) {
    if (!window || !IsWindow(window))
        return;
    const auto *preview =
        reinterpret_cast<RunnerPreview *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    RECT client;
    GetClientRect(window, &client);
    // The window keeps its size when the frame changes, so the percentage is worked out again from
    // the current client area.
    SetWindowTextA(window, captionOf(preview->session, {client.right, client.bottom}).c_str());
    InvalidateRect(window, nullptr, FALSE);
    // Paints at once instead of waiting for the message queue to run empty.
    UpdateWindow(window);
}

void closePreviewWindow(HWND window) {
    if (window && IsWindow(window))
        DestroyWindow(window);
}

// The ampersand makes P the access key; the button is greyed while there is no frame to show.
void labelPreviewButton(HWND button, bool shown, bool hasFrame) {
    if (!button)
        return;
    SetWindowTextA(button, shown ? "Hide &preview" : "Show &preview");
    EnableWindow(button, hasFrame);
}
