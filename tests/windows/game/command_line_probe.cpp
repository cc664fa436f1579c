// Started by the restart tests in the program's place: writes its command
// line (UTF-16, then a newline byte) to "<its own path>.txt", adds one byte
// to "<its own path>.starts" (so a test can count the starts) and ends.
#include <windows.h>

int main() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t starts[MAX_PATH + 8] = {};
    lstrcpyW(starts, path);
    lstrcatW(starts, L".starts");
    HANDLE count = CreateFileW(starts, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (count != INVALID_HANDLE_VALUE) {
        DWORD added = 0;
        WriteFile(count, "+", 1, &added, nullptr);
        CloseHandle(count);
    }
    lstrcatW(path, L".txt");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, line, DWORD(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
    return 0;
}
