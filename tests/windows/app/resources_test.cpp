// The resources built into Launcher.exe: icon, string 237 and the dialog
// templates, read from the real executable.
#include <gtest/gtest.h>

#include <string>

#include "process_driver.h"
#include "res/resource.h"

namespace {

// Reads the resources out of the packaged executable without running it. Each test loads the
// module afresh and frees it afterwards.
class LauncherResources : public testing::Test {
protected:
    void SetUp() override {
        // Loaded as data, the module's entry point does not run and its imports are not resolved,
        // while the resource functions still accept the handle.
        module_ = LoadLibraryExW(PackagePath(L"plain.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    // The size of a template's dialog in dialog units, and its style.
    void Template(UINT id, SIZE& size, DWORD& style) {
        HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
        ASSERT_NE(found, nullptr) << id;
        // The layout of an extended template, in 16-bit words: version, the 0xFFFF mark, help id
        // (2 and 3), extended style (4 and 5), style (6 and 7), number of controls (8), x, y,
        // width (11) and height (12). A plain template begins with its style, so without the check
        // on the mark these offsets would read other fields.
        auto* words = static_cast<const WORD*>(LockResource(LoadResource(module_, found)));
        ASSERT_EQ(words[1], 0xFFFF) << "an extended template";
        style = *reinterpret_cast<const DWORD*>(words + 6);
        size = {LONG(words[11]), LONG(words[12])};
    }

    HMODULE module_ = nullptr;
};

TEST_F(LauncherResources, StringAndIcon) {
    wchar_t text[64] = {};
    ASSERT_GT(LoadStringW(module_, IDS_NETWORK_INIT_FAILED, text, 64), 0);
    EXPECT_STREQ(text, L"网络初始化失败");
    EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(IDR_MAINFRAME), MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
}

TEST_F(LauncherResources, DialogTemplates) {
    struct Expected {
        UINT id;
        SIZE size;
        DWORD style;
    };
    // Sizes are in dialog units, so they do not depend on the font or the screen. Styles must
    // match exactly: an extra bit fails as well as a missing one.
    const Expected templates[] = {
        {IDD_LAUNCHER_STANDARD, {403, 250}, WS_POPUP | WS_VISIBLE | WS_SYSMENU | DS_SETFONT},
        {IDD_GAME, {270, 188}, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT},
        {IDD_LAUNCHER_TRANSLUCENT, {316, 183}, WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS},
        {IDD_SERVER_LIST, {219, 44}, WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS},
    };
    for (const Expected& expected : templates) {
        SIZE size{};
        DWORD style = 0;
        // A failed assertion inside Template only leaves that helper. The zeros set above then
        // make the comparisons fail too, instead of repeating the previous dialog's values.
        Template(expected.id, size, style);
        EXPECT_EQ(size.cx, expected.size.cx) << expected.id;
        EXPECT_EQ(size.cy, expected.size.cy) << expected.id;
        EXPECT_EQ(style, expected.style) << expected.id;
    }
}

TEST_F(LauncherResources, ServerListControls) {
    // The procedure handles nothing, as only the controls made from the template matter. The
    // template lacks WS_VISIBLE, so no window appears.
    HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(IDD_SERVER_LIST), nullptr,
                                     [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    auto text = [&](int id) {
        wchar_t buffer[64] = {};
        GetDlgItemTextW(dialog, id, buffer, 64);
        return std::wstring(buffer);
    };
    EXPECT_EQ(text(IDC_SERVER_CURRENT_LABEL), L"您当前所在的区服 :");
    EXPECT_EQ(text(IDC_SERVER_CHOOSE_LABEL), L"选择其他服务器 :");
    EXPECT_EQ(text(IDC_SERVER_SWITCH), L"换 服");
    EXPECT_EQ(text(IDC_SERVER_LOGOUT), L"[注销]");
    // A static control reports clicks to its dialog only with SS_NOTIFY; without it the logout
    // text could not be clicked.
    EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(dialog, IDC_SERVER_LOGOUT), GWL_STYLE) & SS_NOTIFY);
    LONG_PTR combo = GetWindowLongPtrW(GetDlgItem(dialog, IDC_SERVER_LIST), GWL_STYLE);
    // (WS_VSCROLL of the template goes to the drop-down list.)
    EXPECT_EQ(combo & (CBS_DROPDOWN | CBS_SORT | CBS_NOINTEGRALHEIGHT),
              LONG_PTR(CBS_DROPDOWN | CBS_SORT | CBS_NOINTEGRALHEIGHT));
    // A modeless dialog stays until it is destroyed, and this has to happen before TearDown frees
    // the module.
    DestroyWindow(dialog);
}

}  // namespace
