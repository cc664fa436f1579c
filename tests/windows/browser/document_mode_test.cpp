// The browser emulation value of documentMode: the writer itself, and the
// real packaged program writing it at start, before its first browser
// control reads it.
#include "browser/document_mode_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>

#include "process_driver.h"

namespace {

// Where the browser control looks, when a process makes its first one, for
// the document mode to give that process's pages: a DWORD under this key
// of the user, named after the process's executable file. Spelt out here
// rather than taken from the program, so a wrong key in the program fails.
constexpr wchar_t kBrowserReadsFrom[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

std::optional<DWORD> EmulationValue(const std::wstring& executableName) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kBrowserReadsFrom, executableName.c_str(), RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void ClearEmulationValue(const std::wstring& executableName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserReadsFrom, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, executableName.c_str());
    RegCloseKey(key);
}

std::wstring OwnFileName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    return name.substr(name.rfind(L'\\') + 1);
}

// --- The writer ---------------------------------------------------------------------

TEST(DocumentMode, WritesTheModeForThisExecutableByItsFileName) {
    ClearEmulationValue(OwnFileName());
    EXPECT_TRUE(WriteDocumentMode(11));
    EXPECT_EQ(EmulationValue(OwnFileName()), 11000u);
    EXPECT_TRUE(WriteDocumentMode(7));
    EXPECT_EQ(EmulationValue(OwnFileName()), 7000u);
    ClearEmulationValue(OwnFileName());
}

TEST(DocumentMode, AbsentZeroOrOutOfRangeWritesNothing) {
    ClearEmulationValue(OwnFileName());
    for (int mode : {0, 6, 12, -1}) {
        EXPECT_FALSE(WriteDocumentMode(mode)) << mode;
        EXPECT_FALSE(EmulationValue(OwnFileName())) << mode;
    }
}

void SetEmulationValue(const std::wstring& executableName, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserReadsFrom, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, executableName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// A deployment that drops documentMode gets the system's default again: the
// value an earlier start wrote goes. One this program never writes stays,
// and so does any value when the mode is out of range.
TEST(DocumentMode, ZeroRemovesOnlyAValueThisProgramWrote) {
    const std::wstring name = OwnFileName();
    for (int earlier : {7, 9, 11}) {
        ASSERT_TRUE(WriteDocumentMode(earlier));
        EXPECT_TRUE(WriteDocumentMode(6) == false && EmulationValue(name) == DWORD(earlier * 1000)) << earlier;
        EXPECT_TRUE(WriteDocumentMode(0)) << earlier;
        EXPECT_FALSE(EmulationValue(name)) << earlier << ": removed";
    }
    for (DWORD foreign : {DWORD(10001), DWORD(8888), DWORD(12000)}) {
        SetEmulationValue(name, foreign);
        EXPECT_FALSE(WriteDocumentMode(0)) << foreign;
        EXPECT_EQ(EmulationValue(name), foreign) << "not this program's: left alone";
    }
    ClearEmulationValue(name);
}

// --- The packaged program at start ------------------------------------------------------

constexpr int kLauncherWebAreaId = 150;
constexpr int kGamePageHostId = 170;

struct StartCase {
    const char* name;
    const wchar_t* package;
    const wchar_t* runAs;  // the executable's file name: the value's name
    int firstBrowserId;    // the child that hosts the program's first browser control
    std::optional<DWORD> expected;
};

const StartCase kStarts[] = {
    {"launcher, documentMode 8", L"document-mode-launcher.exe", L"ModeEightLauncher.exe", kLauncherWebAreaId, 8000},
    {"game window at once, documentMode 11", L"document-mode-game.exe", L"ModeElevenGame.exe", kGamePageHostId,
     11000},
    {"launcher, no documentMode", L"good.exe", L"NoModeLauncher.exe", kLauncherWebAreaId, std::nullopt},
    {"game window at once, no documentMode", L"game.exe", L"NoModeGame.exe", kGamePageHostId, std::nullopt},
};

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class DocumentModeAtStart : public testing::TestWithParam<StartCase> {
protected:
    void TearDown() override { ClearEmulationValue(GetParam().runAs); }
};

TEST_P(DocumentModeAtStart, IsInPlaceWhenTheFirstBrowserControlExists) {
    const StartCase& start = GetParam();
    ClearEmulationValue(start.runAs);
    std::wstring folder = MakeScratchFolder(L"document-mode");
    std::wstring exe = folder + L"\\" + start.runAs;
    ASSERT_TRUE(CopyFileW(PackagePath(start.package).c_str(), exe.c_str(), FALSE));

    ChildProcess program(exe, folder);
    ASSERT_TRUE(program.Started());
    // The window is looked for before the value is read: a value found
    // missing after the control was seen was missing when it was made.
    std::optional<DWORD> valueOnceTheControlExisted;
    bool controlSeen = false;
    for (DWORD waited = 0; !controlSeen && waited < 30000 && program.Running(); waited += 20) {
        for (HWND window : program.VisibleWindows())
            if (GetDlgItem(window, start.firstBrowserId)) controlSeen = true;
        valueOnceTheControlExisted = EmulationValue(start.runAs);
        if (!controlSeen) Sleep(20);
    }
    ASSERT_TRUE(controlSeen) << start.name << ": the program never made its browser control";
    EXPECT_EQ(valueOnceTheControlExisted, start.expected) << start.name;
}

INSTANTIATE_TEST_SUITE_P(, DocumentModeAtStart, testing::ValuesIn(kStarts),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             std::wstring name = info.param.runAs;
                             return std::string(name.begin(), name.end() - 4);  // without ".exe"
                         });

}  // namespace
