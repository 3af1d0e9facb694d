#include "runner/host/preview_window.h"

#include "runner/host/host_session.h"
#include "runner/host/runner_preview.h"

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

const char kWindowClass[] = "TavrelRunnerPreview";
constexpr double kLargestShareOfScreen = 0.9;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Where the window goes and the size of its client area.
struct Placement {
    POINT at;
    SIZE client;
};

// The frame's share that fits a client area of width by height, at most 1 and at most
// kLargestShareOfScreen of the work area; 0 where nothing fits.
double fitOf(const FrameImage &frame, long width, long height, const RECT &work) {
    if (width < 1 || height < 1)
        return 0;
    return std::min({1.0, kLargestShareOfScreen * (work.right - work.left) / frame.width,
                     kLargestShareOfScreen * (work.bottom - work.top) / frame.height,
                     static_cast<double>(width) / frame.width,
                     static_cast<double>(height) / frame.height});
}

SIZE clientSizeFor(const FrameImage &frame, double fit) {
    // Rounded down, so that the window never outgrows the room it was fitted to.
    const auto scaled = [fit](int32_t length) {
        return std::max(1L, static_cast<long>(std::floor(length * fit + 1e-9)));
    };
    return {scaled(frame.width), scaled(frame.height)};
}

long clamped(long value, long low, long high) {
    return std::max(low, std::min(value, high));
}

// Beside the owner, never over it: on the side of the work area where the frame shows largest
// (on a tie right, below, left, above), scaled down to fit there. Without a window manager
// nothing else moves the window off the dialog. Only when no side has room at all, against the
// work area's right edge.
Placement placeBeside(const FrameImage &frame, const RECT &owner, const RECT &work,
                      SIZE decoration) {
    const RECT sides[] = {
        {owner.right, work.top, work.right, work.bottom},
        {work.left, owner.bottom, work.right, work.bottom},
        {work.left, work.top, owner.left, work.bottom},
        {work.left, work.top, work.right, owner.top},
    };
    int best = -1;
    double bestFit = 0;
    for (int k = 0; k < 4; ++k) {
        const RECT &side = sides[k];
        const double fit = fitOf(frame, side.right - side.left - decoration.cx,
                                 side.bottom - side.top - decoration.cy, work);
        if (fit > bestFit) {
            best = k;
            bestFit = fit;
        }
    }
    if (best < 0) {
        const SIZE client = clientSizeFor(
            frame, fitOf(frame, work.right - work.left, work.bottom - work.top, work));
        return {{std::max(work.left, work.right - client.cx - decoration.cx), work.top}, client};
    }
    const RECT &side = sides[best];
    const SIZE client = clientSizeFor(frame, bestFit);
    const long width = client.cx + decoration.cx, height = client.cy + decoration.cy;
    POINT at = {clamped(owner.left, side.left, side.right - width),
                clamped(owner.top, side.top, side.bottom - height)};
    if (best == 0)
        at.x = side.left;
    else if (best == 1)
        at.y = side.top;
    else if (best == 2)
        at.x = side.right - width;
    else
        at.y = side.bottom - height;
    return {at, client};
}

std::string captionOf(const HostSession &session, const SIZE &client) {
    std::string caption = "Tavrel preview: frame " + std::to_string(session.previewSourceFrame);
    if (client.cx != session.previewFrame.width)
        caption += " (" + std::to_string(client.cx * 100 / session.previewFrame.width) + "%)";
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
    info.bmiHeader.biHeight = frame.topRowFirst ? -frame.height : frame.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32; // the fourth byte is no colour to GDI either
    info.bmiHeader.biCompression = BI_RGB;
    const bool scaled = client.right != frame.width || client.bottom != frame.height;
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
        if (preview) {
            paint(window, preview->session);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1; // the frame covers the whole client area
    case WM_CLOSE:
        if (preview) {
            preview->Display(nullptr, false); // as the button would
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerWindowClass() {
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
    GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT &work = monitor.rcWork;
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    const SIZE decoration = {frame.right - frame.left, frame.bottom - frame.top};
    RECT ownerRect = {work.left, work.top, work.left, work.top};
    if (owner)
        GetWindowRect(owner, &ownerRect);
    const Placement place = placeBeside(session.previewFrame, ownerRect, work, decoration);

    const HWND window = CreateWindowExA(
        0, kWindowClass, captionOf(session, place.client).c_str(), kWindowStyle, place.at.x,
        place.at.y, place.client.cx + decoration.cx, place.client.cy + decoration.cy, owner,
        nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return nullptr;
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
    SetWindowTextA(window, captionOf(preview->session, {client.right, client.bottom}).c_str());
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void closePreviewWindow(HWND window) {
    if (window && IsWindow(window))
        DestroyWindow(window);
}

void labelPreviewButton(HWND button, bool shown, bool hasFrame) {
    if (!button)
        return;
    SetWindowTextA(button, shown ? "Hide &preview" : "Show &preview");
    EnableWindow(button, hasFrame);
}

} // namespace tavrel
