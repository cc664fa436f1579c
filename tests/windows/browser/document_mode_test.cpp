// The document mode value a deployment may ask for.
#include "browser/document_mode_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace {

std::wstring OwnFileName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    return name.substr(name.rfind(L'\\') + 1);
}

std::optional<DWORD> EmulationValue() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kBrowserEmulationKey, OwnFileName().c_str(), RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void ClearEmulationValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, OwnFileName().c_str());
    RegCloseKey(key);
}

TEST(DocumentMode, WritesTheModeForThisExecutableByItsFileName) {
    ClearEmulationValue();
    EXPECT_TRUE(WriteDocumentMode(11));
    EXPECT_EQ(EmulationValue(), 11000u);
    EXPECT_TRUE(WriteDocumentMode(7));
    EXPECT_EQ(EmulationValue(), 7000u);
    ClearEmulationValue();
}

TEST(DocumentMode, AbsentZeroOrOutOfRangeWritesNothing) {
    ClearEmulationValue();
    for (int mode : {0, 6, 12, -1}) {
        EXPECT_FALSE(WriteDocumentMode(mode)) << mode;
        EXPECT_FALSE(EmulationValue()) << mode;
    }
}

}  // namespace
