/*
 * Stores the browser control's document mode in the current user's registry hive, under the
 * running executable's file name.
 */
#include "browser/document_mode_win.h"

#include <windows.h>

#include <string>

#include "platform/start_program_win.h"

bool WriteDocumentMode(int mode) {
    if (mode < 7 || mode > 11) return false;
    std::wstring path = OwnExecutablePath();
    // Without a backslash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the
    // name.
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    if (name.empty()) return false;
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
