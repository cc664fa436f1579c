// The desktop shortcut rules, on a scratch folder standing for the
// desktop: which shortcut counts as pointing at the program, how far the
// search looks, and names the title makes.
#include "app/desktop_link_win.h"
#include "app/shortcut_name.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/com_scope.h"
#include "process_driver.h"

namespace {

// Cuts each wide character down to one byte, which keeps ASCII only. The scratch paths must
// therefore be plain ASCII; in failure messages other characters merely come out garbled.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class DesktopLinks : public testing::Test {
protected:
    void SetUp() override {
        desktop_ = MakeScratchFolder(L"desktop links");
        programFolder_ = MakeScratchFolder(L"Desktop Link Program");
        program_ = programFolder_ + L"\\Launcher.exe";
        TouchFile(program_);
    }
    std::wstring Link(const std::wstring& name) const { return desktop_ + L"\\" + name; }

    std::wstring desktop_, programFolder_, program_;
};

TEST_F(DesktopLinks, OnlyATargetEqualByteForByteCounts) {
    std::wstring otherCase = programFolder_ + L"\\LAUNCHER.EXE";
    CreateDesktopLink(otherCase.c_str(), Link(L"other case.lnk").c_str(), nullptr);
    wchar_t target[MAX_PATH] = {};
    ASSERT_TRUE(ResolveLinkTarget(Link(L"other case.lnk").c_str(), target, MAX_PATH));
    ASSERT_EQ(std::wstring(target), otherCase) << "the link keeps the case it was given";
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), desktop_.c_str())) << "a target differing in case";

    CreateDesktopLink(program_.c_str(), Link(L"any name.lnk").c_str(), nullptr);
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
    EXPECT_FALSE(FindDesktopLink(nullptr, desktop_.c_str()));
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), nullptr));
}

// The shortcut starts the program in its own folder, where the self-update
// works, whatever the folder's characters: a folder of Chinese ones keeps
// them in the target, the working folder and the comparison. One the ANSI
// code page (936 here) cannot spell (Thai) keeps them in the working
// folder; Wine's shell keeps a link's target as an item list of ANSI names
// and reads it back with "?" in their place, so there the target is not
// compared (Windows keeps the wide name beside it).
TEST_F(DesktopLinks, StartsTheProgramInItsOwnFolderWhateverItsCharacters) {
    ComScope com;
    struct Case {
        const wchar_t* folder;
        bool ansiSpells;
    } cases[] = {{L"Desktop Link Program", true}, {L"\u6E38\u620F \u00E9t\u00E9 100%", true}, {L"Games \u0E01\u0E02", false}};
    for (const Case& c : cases) {
        std::wstring folder = MakeScratchFolder(c.folder);
        std::wstring program = folder + L"\\Launcher.exe";
        TouchFile(program);
        std::wstring link = Link(std::wstring(L"to ") + c.folder + L".lnk");
        CreateDesktopLink(program.c_str(), link.c_str(), nullptr);
        ComPtr<IShellLinkW> shellLink;
        ASSERT_TRUE(SUCCEEDED(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.PutVoid())));
        ComPtr<IPersistFile> file = shellLink.As<IPersistFile>(IID_IPersistFile);
        ASSERT_TRUE(file && SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
        wchar_t target[MAX_PATH] = {}, working[MAX_PATH] = {};
        ASSERT_TRUE(SUCCEEDED(shellLink->GetWorkingDirectory(working, MAX_PATH)));
        EXPECT_EQ(std::wstring(working), folder) << "the program's own folder";
        if (!c.ansiSpells) continue;
        ASSERT_TRUE(SUCCEEDED(shellLink->GetPath(target, MAX_PATH, nullptr, 0)));
        EXPECT_EQ(std::wstring(target), program);
        EXPECT_TRUE(FindDesktopLink(program.c_str(), desktop_.c_str()));
    }
}

// A shortcut an earlier version made names no working folder: the program
// it starts cannot update. Found, it is given the program's own folder.
TEST_F(DesktopLinks, AFoundShortcutWithoutTheProgramsFolderIsRepaired) {
    ComScope com;
    const std::wstring link = Link(L"made earlier.lnk");
    auto load = [&](ComPtr<IShellLinkW>& shellLink) {
        ASSERT_TRUE(SUCCEEDED(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.PutVoid())));
        ComPtr<IPersistFile> file = shellLink.As<IPersistFile>(IID_IPersistFile);
        ASSERT_TRUE(file && SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
    };
    {
        ComPtr<IShellLinkW> earlier;
        ASSERT_TRUE(SUCCEEDED(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, earlier.PutVoid())));
        earlier->SetPath(program_.c_str());
        ComPtr<IPersistFile> file = earlier.As<IPersistFile>(IID_IPersistFile);
        ASSERT_TRUE(file && SUCCEEDED(file->Save(link.c_str(), TRUE)));
    }
    wchar_t working[MAX_PATH] = {};
    {
        ComPtr<IShellLinkW> before;
        load(before);
        ASSERT_TRUE(SUCCEEDED(before->GetWorkingDirectory(working, MAX_PATH)));
        ASSERT_EQ(std::wstring(working), L"") << "the earlier version's shortcut names no working folder";
    }
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
    ComPtr<IShellLinkW> after;
    load(after);
    ASSERT_TRUE(SUCCEEDED(after->GetWorkingDirectory(working, MAX_PATH)));
    EXPECT_EQ(std::wstring(working), programFolder_);
    wchar_t target[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(after->GetPath(target, MAX_PATH, nullptr, 0)));
    EXPECT_EQ(std::wstring(target), program_) << "the target stays";
}

// The search stops after 1000 entries, in the order the system lists them.
TEST_F(DesktopLinks, OnlyTheFirstThousandEntriesAreExamined) {
    std::wstring decoy = programFolder_ + L"\\Other.exe";
    CreateDesktopLink(decoy.c_str(), Link(L"decoy.lnk").c_str(), nullptr);
    for (int n = 0; n < 1000; ++n)
        ASSERT_TRUE(CopyFileW(Link(L"decoy.lnk").c_str(), Link(L"decoy " + std::to_wstring(n) + L".lnk").c_str(), FALSE));
    std::vector<std::wstring> listed;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(Link(L"*.lnk").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do listed.push_back(entry.cFileName);
    while (FindNextFileW(search, &entry));
    FindClose(search);
    ASSERT_EQ(listed.size(), 1001u);

    // The 1001st entry listed points at the program: not seen.
    CreateDesktopLink(program_.c_str(), Link(listed[1000]).c_str(), nullptr);
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
    // The 1000th does: seen.
    CreateDesktopLink(decoy.c_str(), Link(listed[1000]).c_str(), nullptr);
    CreateDesktopLink(program_.c_str(), Link(listed[999]).c_str(), nullptr);
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
}

TEST_F(DesktopLinks, AnEmptyTitleNamesTheFileDotLnk) {
    CreateDesktopLink(program_.c_str(), Link(L".lnk").c_str(), nullptr);
    EXPECT_TRUE(FileExists(desktop_ + L"\\.lnk"));
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
}

TEST_F(DesktopLinks, ATitleAFileNameCannotHoldWritesNothingAndFailsSilently) {
    CreateDesktopLink(program_.c_str(), Link(L"a<b>|c?.lnk").c_str(), nullptr);
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
    int files = 0;
    for (const std::wstring& name : FilesIn(desktop_)) files += name.empty() ? 0 : 1;
    EXPECT_EQ(files, 0);
}

// --- The name the title gives the shortcut ---------------------------------------

TEST(ShortcutFileName, KeepsTheNameInTheFolderAndWritable) {
    // Each character that a file name cannot hold becomes one "_", a run of dots becomes one dot,
    // and dots and blanks at either end go. So "..\..\Start Menu" turns into "._._Start Menu" and
    // then, without its leading dot, "_._Start Menu". Device names get a "_" in front, whatever
    // their case and even with an extension or a blank before it, but only as the whole stem: COM1
    // is reserved, COM10 and CONSOLE are not.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"星辰传说", u"星辰传说"},
        {u"Stars - Moon 2", u"Stars - Moon 2"},
        {u"", u""},
        {u"..\\..\\Start Menu\\Programs\\Startup\\x", u"_._Start Menu_Programs_Startup_x"},
        {u"../x", u"_x"},
        {u"C:\\Windows\\x", u"C__Windows_x"},
        {u"\\\\server\\share\\x", u"__server_share_x"},
        {u"a<b>|c?*\"d\"", u"a_b__c___d_"},
        {u"game:stream", u"game_stream"},
        {u"tab\there\nnew", u"tab_here_new"},
        {u"Stars...Moon..", u"Stars.Moon"},
        {u"  . Stars .  ", u"Stars"},
        {u"...", u""},
        {u"CON", u"_CON"},
        {u"nul.txt", u"_nul.txt"},
        {u"Com1", u"_Com1"},
        {u"LPT9 .x", u"_LPT9 .x"},
        {u"COM\u00B9", u"_COM\u00B9"},
        {u"CONSOLE", u"CONSOLE"},
        {u"COM10", u"COM10"},
    };
    for (const auto& [title, name] : cases) {
        std::u16string made = ShortcutFileName(title);
        EXPECT_TRUE(made == name) << Narrow(std::wstring(made.begin(), made.end()));
    }
}

// The program makes the shortcut's path with DesktopLinkPath: a title that
// names other folders still writes into the desktop folder, and nowhere else.
TEST_F(DesktopLinks, ATitleWithFoldersInItStaysOnTheDesktop) {
    std::wstring startup = desktop_ + L"\\Startup";
    ASSERT_TRUE(CreateDirectoryW(startup.c_str(), nullptr));
    const std::string outside = "..\\" + Narrow(desktop_.substr(desktop_.rfind(L'\\') + 1)) + "\\Startup\\evil";
    for (const std::string& title : {std::string("Startup\\evil"), outside, std::string("CON")}) {
        std::wstring path = DesktopLinkPath(desktop_.c_str(), title.c_str());
        ASSERT_EQ(path.rfind(L'\\'), desktop_.size()) << title << ": a file of the desktop folder itself";
        CreateDesktopLink(program_.c_str(), path.c_str(), nullptr);
        EXPECT_TRUE(FileExists(path)) << title;
    }
    EXPECT_TRUE(FilesIn(startup).empty()) << "nothing in the folder the title names";
    EXPECT_TRUE(FileExists(desktop_ + L"\\Startup_evil.lnk"));
    EXPECT_TRUE(FileExists(desktop_ + L"\\_CON.lnk"));
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
}

}  // namespace
