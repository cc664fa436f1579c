/*
 * Finds the running executable's path and launches programs with a command line whose first token
 * is the quoted path.
 */
#include "platform/start_program_win.h"

#include <windows.h>

#include <vector>

#include "platform/handles.h"
#include "platform/text.h"

std::wstring OwnExecutablePath() {
    // The path may be longer than MAX_PATH: grow until it fits.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        // A path that does not fit is cut and reported as the full buffer size, so only a smaller
        // length proves it whole: with 260 elements, 259 characters fit, while a result of 260
        // doubles the buffer to 520.
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

bool StartProgram(const std::wstring& path, const std::string& argument) {
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!argument.empty()) commandLine += L"  " + WideFromAnsi(argument.c_str());
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');  // CreateProcessW may write into the command line
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // With no application name passed, the system takes the program from the quoted first token.
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    UniqueKernelHandle process(started.hProcess);
    UniqueKernelHandle thread(started.hThread);
    return true;
}
