#pragma once
// The real packaged Launcher.exe installed in a scratch folder, and the
// update server its update packages name.
#include <windows.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "loopback_server.h"

// The port the update packages were made for, free when they were made
// (update-port.txt beside them); 0 when there is none.
unsigned short UpdatePort();

// The update server the packages name, on exactly their port.
class PackagesUpdateServer : public LoopbackServer {
public:
    explicit PackagesUpdateServer(std::map<std::string, LoopbackReply> routes)
        : LoopbackServer(std::move(routes), UpdatePort()) {}
};

// Whether the server holds the port the packages name.
testing::AssertionResult OnThePackagesPort(const LoopbackServer& server);

// Version "2.0" and `newExecutable` (a test package) as the executable.
std::map<std::string, LoopbackReply> UpdateRoutes(const wchar_t* newExecutable);

struct Installed {
    std::wstring folder;
    std::wstring exe;
};

// A copy of the test package in a new scratch folder, in a subfolder
// `folder` under the name `exeName`.
Installed Install(const wchar_t* package, const wchar_t* scratch, const wchar_t* folder = L"My Games",
                  const wchar_t* exeName = L"Launcher.exe");

// A process whose image is `exe`, seen through its visible windows; 0 when none.
DWORD FindProcessOf(const std::wstring& exe);
void EndProcess(DWORD id);

// While it lives, COMSPEC names no interpreter, so no batch file can start.
class NoCommandInterpreter {
public:
    NoCommandInterpreter();
    ~NoCommandInterpreter();
    NoCommandInterpreter(const NoCommandInterpreter&) = delete;
    NoCommandInterpreter& operator=(const NoCommandInterpreter&) = delete;

private:
    bool had_ = false;
    std::wstring previous_;
};
