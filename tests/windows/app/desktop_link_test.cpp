// The desktop shortcut rules, on a scratch folder standing for the
// desktop: which shortcut counts as pointing at the program, how far the
// search looks, and names the title makes.
#include "app/desktop_link_win.h"
#include "app/shortcut_name.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "process_driver.h"

namespace {

// Cuts each wide character down to one byte, which keeps ASCII only. The scratch paths must
// therefore be plain ASCII; in failure messages other characters merely come out garbled.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The desktop and the program live in two separate scratch folders, so nothing touches the user's
// real desktop. Tests below count the entries of the desktop folder, which holds only if it starts
// out empty.
class DesktopLinks : public testing::Test {
protected:
    void SetUp() override {
        desktop_ = Narrow(MakeScratchFolder(L"desktop links"));
        programFolder_ = Narrow(MakeScratchFolder(L"Desktop Link Program"));
        program_ = programFolder_ + "\\Launcher.exe";
        TouchFile(std::wstring(program_.begin(), program_.end()));
    }
    std::string Link(const std::string& name) const { return desktop_ + "\\" + name; }

    std::string desktop_, programFolder_, program_;
};

TEST_F(DesktopLinks, OnlyATargetEqualByteForByteCounts) {
    // Windows treats both spellings as the same file, but the search compares the text of the
    // target, so this link does not count.
    std::string otherCase = programFolder_ + "\\LAUNCHER.EXE";
    CreateDesktopLink(otherCase.c_str(), Link("other case.lnk").c_str(), nullptr);
    char target[MAX_PATH] = {};
    // Reads the link back first: had the shell changed the case while saving, the refusal below
    // would prove nothing about the comparison.
    ASSERT_TRUE(ResolveLinkTarget(Link("other case.lnk").c_str(), target, sizeof target));
    ASSERT_EQ(std::string(target), otherCase) << "the link keeps the case it was given";
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), desktop_.c_str())) << "a target differing in case";

    CreateDesktopLink(program_.c_str(), Link("any name.lnk").c_str(), nullptr);
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
    // A null program or folder finds nothing, even now that a matching link exists.
    EXPECT_FALSE(FindDesktopLink(nullptr, desktop_.c_str()));
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), nullptr));
}

// The search stops after 1000 entries, in the order the system lists them.
TEST_F(DesktopLinks, OnlyTheFirstThousandEntriesAreExamined) {
    // The original decoy and its 1000 copies make 1001 links, one more than the search examines,
    // and all of them point at another program.
    std::string decoy = programFolder_ + "\\Other.exe";
    CreateDesktopLink(decoy.c_str(), Link("decoy.lnk").c_str(), nullptr);
    for (int n = 0; n < 1000; ++n)
        ASSERT_TRUE(CopyFileA(Link("decoy.lnk").c_str(), Link("decoy " + std::to_string(n) + ".lnk").c_str(), FALSE));
    // The system decides the order of the listing, so the test reads it instead of assuming it
    // from the names. With indexes from 0, listed[999] is the last entry examined and listed[1000]
    // the first one left out.
    std::vector<std::string> listed;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(Link("*.lnk").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do listed.push_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    ASSERT_EQ(listed.size(), 1001u);

    // The 1001st entry listed points at the program: not seen.
    CreateDesktopLink(program_.c_str(), Link(listed[1000]).c_str(), nullptr);
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
    // The 1000th does: seen.
    CreateDesktopLink(decoy.c_str(), Link(listed[1000]).c_str(), nullptr);
    // Entry 1000 has just been made a decoy again, so a hit can only come from entry 999. Links
    // are rewritten under names that already exist, which keeps the number of entries at 1001.
    CreateDesktopLink(program_.c_str(), Link(listed[999]).c_str(), nullptr);
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
}

// An empty title leaves only the extension, and a file called ".lnk" is still matched by the
// search.
TEST_F(DesktopLinks, AnEmptyTitleNamesTheFileDotLnk) {
    CreateDesktopLink(program_.c_str(), Link(".lnk").c_str(), nullptr);
    EXPECT_TRUE(FileExists(std::wstring(desktop_.begin(), desktop_.end()) + L"\\.lnk"));
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
}

// CreateDesktopLink reports nothing here, so the failure shows only in what the folder holds
// afterwards.
TEST_F(DesktopLinks, ATitleAFileNameCannotHoldWritesNothingAndFailsSilently) {
    CreateDesktopLink(program_.c_str(), Link("a<b>|c?.lnk").c_str(), nullptr);
    EXPECT_FALSE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
    WIN32_FIND_DATAA entry;
    // Lists every name, not just *.lnk, so that a file left under a shortened name would be
    // noticed too. The entries "." and ".." are directories and are not counted.
    HANDLE search = FindFirstFileA(Link("*").c_str(), &entry);
    int files = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do files += (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        while (FindNextFileA(search, &entry));
        FindClose(search);
    }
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
    std::wstring desktop(desktop_.begin(), desktop_.end());
    std::wstring startup = desktop + L"\\Startup";
    // The folder has to exist: without it a link aimed into it could not be written anyway, and
    // finding nothing there would prove nothing.
    ASSERT_TRUE(CreateDirectoryW(startup.c_str(), nullptr));
    // Climbs out of the desktop folder and back in by its own name, so used as a plain path it
    // would end in the same Startup folder as the first title.
    const std::string outside = "..\\" + Narrow(desktop.substr(desktop.rfind(L'\\') + 1)) + "\\Startup\\evil";
    for (const std::string& title : {std::string("Startup\\evil"), outside, std::string("CON")}) {
        std::wstring path = DesktopLinkPath(desktop_.c_str(), title.c_str());
        // The last backslash stands right behind the desktop folder, so what follows is a single
        // file name.
        ASSERT_EQ(path.rfind(L'\\'), desktop.size()) << title << ": a file of the desktop folder itself";
        CreateDesktopLink(program_.c_str(), path.c_str(), nullptr);
        EXPECT_TRUE(FileExists(path)) << title;
    }
    EXPECT_TRUE(FilesIn(startup).empty()) << "nothing in the folder the title names";
    EXPECT_TRUE(FileExists(desktop + L"\\Startup_evil.lnk"));
    EXPECT_TRUE(FileExists(desktop + L"\\_CON.lnk"));
    EXPECT_TRUE(FindDesktopLink(program_.c_str(), desktop_.c_str()));
}

}  // namespace
