/*
 * Sets or removes the per-user registry value that picks the browser control's document mode for
 * this executable. WriteDocumentMode checks the mode and derives the value's name, then writes the
 * value or leaves its removal to a helper.
 */
#include "browser/document_mode_win.h"

#include <windows.h>

#include <string>

#include "platform/start_program_win.h"

namespace {
// Only whole thousands count as this program's own: 11000 passes, while 11001 or 8888 is taken for
// somebody else's and stays.
bool IsWrittenByThisProgram(DWORD value) { return value % 1000 == 0 && value >= 7000 && value <= 11000; }

bool RemoveOwnDocumentMode(const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0, value = 0, size = sizeof value;
    // Each test guards the next, so the delete is reached only by a full DWORD this program could
    // have written.
    bool removed = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                       ERROR_SUCCESS &&
                   type == REG_DWORD && size == sizeof value && IsWrittenByThisProgram(value) &&
                   RegDeleteValueW(key, name.c_str()) == ERROR_SUCCESS;
    RegCloseKey(key);
    return removed;
}
}  // namespace

bool WriteDocumentMode(int mode) {
    if (mode != 0 && (mode < 7 || mode > 11)) return false;
    std::wstring path = OwnExecutablePath();
    // Without a backslash, npos + 1 wraps to 0 and the whole path is the name.
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    if (name.empty()) return false;
    if (mode == 0) return RemoveOwnDocumentMode(name);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    DWORD value = DWORD(mode) * 1000;
    bool written = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}
