#include <windows.h>

// Attach and detach do no work of the plug-in's own: everything starts at the host's entry call.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
