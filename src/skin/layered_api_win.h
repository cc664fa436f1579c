#pragma once
// The layered-window functions, looked up in "User32.DLL" at each use as
// older systems lack them. Tests may put a recorder in front of them.
#include <windows.h>

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// Calls the system's function; false (and nothing done) when it is absent.
bool CallUpdateLayeredWindow(HWND window, HDC screen, POINT* destination, SIZE* size, HDC source, POINT* origin,
                             COLORREF key, BLENDFUNCTION* blend, DWORD flags);
bool CallSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);

// Sends the calls of CallUpdateLayeredWindow to `recorder` (null restores
// the system's). Returns the system's function, for the recorder to forward.
UpdateLayeredWindowFn RecordUpdateLayeredWindow(UpdateLayeredWindowFn recorder);
