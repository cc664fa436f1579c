/*
 * Rebuilds the arguments from the process's wide command line, ignoring argc and argv, and keeps
 * the console's output in UTF-8 for as long as a Utf8Console object lives.
 */
#include "console.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

std::vector<std::string> Utf8Arguments(int, char**) {
    int count = 0;
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(CommandLineToArgvW(GetCommandLineW(), &count),
                                                           &LocalFree);
    std::vector<std::string> utf8;
    for (int i = 1; arguments && i < count; ++i) {
        const wchar_t* wide = arguments.get()[i];
        // With length -1 the size counts the terminating zero: "abc" gives 4, cut to 3 below. A
        // failed conversion gives 0 and ends as an empty argument, so later ones keep their
        // positions.
        int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        std::string text(size_t(size > 0 ? size : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
        text.resize(text.size() - 1);  // the terminating zero
        utf8.push_back(std::move(text));
    }
    return utf8;
}

// The console keeps its code page after pack ends: put the old one back.
Utf8Console::Utf8Console() : savedCodePage_(GetConsoleOutputCP()) {
    // Zero means no code page could be read; then nothing is switched or put back.
    if (savedCodePage_) SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
    if (savedCodePage_) SetConsoleOutputCP(savedCodePage_);
}
