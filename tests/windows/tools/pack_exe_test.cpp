// pack.exe, the deployer's tool as a Windows console program, driven from
// outside as a deployer runs it: the same packages as the native tool,
// settings saved in either encoding, folder names in any script, pictures
// checked with the program's own decoder (GDI+), and previews.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "deployment_cases.h"
#include "display_scale.h"
#include "process_driver.h"

namespace {

// A path of the build tree (Unix) as the Windows side sees it.
std::wstring FromBuildTree(const char* unixPath) {
    // Wine by default shows the Unix root as drive Z:, so "/build/pack.exe" becomes
    // "Z:\build\pack.exe". Each char is widened by itself, not decoded, so the build tree's path
    // has to be plain ASCII.
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
    return path;
}

const std::wstring kPack = FromBuildTree(PACK_EXE);
const std::wstring kLauncher = FromBuildTree(LAUNCHER_EXE);
const std::wstring kDeployments = FromBuildTree(TOOL_DEPLOYMENTS);

struct PackRun {
    // Stays at this value when the pipe or the process cannot be created, so such a run matches
    // none of the exit codes 0, 1 and 2 that the tests expect.
    DWORD exitCode = DWORD(-1);
    std::string output;  // stdout and stderr, UTF-8
};

// Runs pack.exe with `arguments` and waits for it, collecting its output.
PackRun RunPack(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    PackRun run;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    // Both ends were created inheritable. Only the write end is meant for the child, so the read
    // end is taken back before the process starts.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // CreateProcessW gets no separate program name, so it takes the first quoted part as the
    // program. It may also write into the command line, which is why it is given a mutable string.
    std::wstring commandLine = L"\"" + kPack + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &process);
    // The child has its own copy of the write end by now. While this one stayed open, ReadFile
    // would never see the end of the pipe and the loop below would hang after the child had ended.
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) run.output.append(buffer, read);
        // Waiting comes after reading: a child that filled the pipe would block on its next write
        // and never end. If the wait times out, the exit code reads STILL_ACTIVE (259), which no
        // test accepts.
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return run;
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// The whole file, or an empty vector when it cannot be opened.
std::vector<uint8_t> Bytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> bytes;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

bool Says(const PackRun& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

// Each test gets a scratch folder for its output, while the deployments are read from the build
// tree. Pack passes the launcher, the deployment folder and the output file in that order, each
// quoted because a path may hold spaces.
class PackExe : public testing::Test {
protected:
    void SetUp() override { scratch_ = MakeScratchFolder(L"pack-exe"); }
    std::wstring Deployment(const wchar_t* name) const { return kDeployments + L"\\" + name; }
    std::wstring Out(const wchar_t* name) const { return scratch_ + L"\\" + name; }
    PackRun Pack(const std::wstring& deployment, const std::wstring& output) {
        return RunPack(Quoted(kLauncher) + L" " + Quoted(deployment) + L" " + Quoted(output));
    }

    std::wstring scratch_;
};

TEST_F(PackExe, PrintsItsUsageAndListsMembersWithTheirSizes) {
    PackRun help = RunPack(L"--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_EQ(help.output.rfind("usage: pack", 0), 0u) << help.output;
    EXPECT_EQ(RunPack(L"").exitCode, 2u);

    PackRun list = RunPack(L"--list " + Quoted(PackagePath(L"good.exe")));
    EXPECT_EQ(list.exitCode, 0u) << list.output;
    // good.exe is packed from the test packages' own copy of the sample.
    const std::string settings = std::to_string(Bytes(PackagesFolder() + L"\\deployment\\config\\cg.txt").size());
    EXPECT_TRUE(Says(list, settings + "  config/cg.txt")) << list.output;
    EXPECT_TRUE(Says(list, "\nversion 1.0, built for x86_64, not signed")) << list.output;
    // The package is the folder it was packed from, to pack.exe too.
    PackRun diff = RunPack(L"diff " + Quoted(PackagePath(L"good.exe")) + L" " +
                           Quoted(PackagesFolder() + L"\\deployment"));
    EXPECT_EQ(diff.exitCode, 0u) << diff.output;
    EXPECT_TRUE(Says(diff, "do not differ")) << diff.output;
}

// The signer and the timestamp as the system's own reader gives them.
TEST_F(PackExe, ListTellsWhoSignedAPackageAndWhetherATimestampVouches) {
    const struct {
        const wchar_t* package;
        const char* says;
    } cases[] = {
        {L"update-2.0-a.exe", "\nversion 2.0, built for x86_64, signed by \"Throwaway signer A\", without a timestamp"},
        {L"update-2.0-b.exe", "\nversion 2.0, built for x86_64, signed by \"Throwaway signer B\", without a timestamp"},
        {L"update-2.0-a-timestamped.exe",
         "\nversion 2.0, built for x86_64, signed by \"Throwaway signer A\", with a timestamp"},
        {L"update-2.0-unsigned.exe", "\nversion 2.0, built for x86_64, not signed"},
    };
    for (const auto& c : cases) {
        PackRun list = RunPack(L"--list " + Quoted(PackagePath(c.package)));
        EXPECT_EQ(list.exitCode, 0u) << list.output;
        EXPECT_TRUE(Says(list, c.says)) << list.output;
    }
}

TEST_F(PackExe, WritesTheVeryPackageOfTheNativeTool) {
    // good.exe: the native pack, the same Launcher.exe, the same folder.
    PackRun run = Pack(PackagesFolder() + L"\\deployment", Out(L"good.exe"));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Says(run, "pack: wrote")) << run.output;
    EXPECT_EQ(Bytes(Out(L"good.exe")), Bytes(PackagePath(L"good.exe")));
}

TEST_F(PackExe, PacksTheSampleSavedAsUtf8ToTheBytesOfTheGbkOriginal) {
    PackRun gbk = Pack(Deployment(L"gbk"), Out(L"gbk.exe"));
    ASSERT_EQ(gbk.exitCode, 0u) << gbk.output;
    // The counterpart of the note expected below: text already in GBK is packed without any
    // mention of UTF-8.
    EXPECT_FALSE(Says(gbk, "UTF-8")) << gbk.output;
    // Both variants are written to the same utf8.exe, so the second run also has to replace an
    // existing output.
    for (const wchar_t* name : {L"utf8", L"utf8-mark"}) {
        PackRun utf8 = Pack(Deployment(name), Out(L"utf8.exe"));
        ASSERT_EQ(utf8.exitCode, 0u) << utf8.output;
        EXPECT_TRUE(Says(utf8, "note: config/cg.txt: saved as UTF-8: packed as GBK")) << utf8.output;
        EXPECT_EQ(Bytes(Out(L"utf8.exe")), Bytes(Out(L"gbk.exe")));
    }
}

TEST_F(PackExe, RefusesASettingsTextInNeitherEncodingNamingItsLine) {
    // The rest of the expected message is kept as bytes in a file next to the deployments and goes
    // into the search text unchanged, so even a newline added at its end would make the match
    // fail.
    std::vector<uint8_t> line = Bytes(kDeployments + L"\\unreadable-line.txt");
    PackRun run = Pack(Deployment(L"unreadable"), Out(L"unreadable.exe"));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(Says(run, "error: config/cg.txt line " + std::string(line.begin(), line.end()) +
                              ": is neither GBK nor UTF-8"))
        << run.output;
    EXPECT_FALSE(FileExists(Out(L"unreadable.exe")));
}

TEST_F(PackExe, TakesFolderAndFileNamesInAnyScript) {
    ASSERT_EQ(Pack(Deployment(L"gbk"), Out(L"gbk.exe")).exitCode, 0u);
    const std::wstring output = Out(L"星辰传说.exe");
    PackRun run = Pack(Deployment(L"部署"), output);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Says(run, "星辰传说.exe")) << "UTF-8 output: " << run.output;
    // Equal bytes also show that neither the deployment folder's name nor the output's name finds
    // its way into the package.
    EXPECT_EQ(Bytes(output), Bytes(Out(L"gbk.exe")));
    PackRun validate = RunPack(L"validate " + Quoted(output));
    EXPECT_EQ(validate.exitCode, 0u) << validate.output;
}

TEST_F(PackExe, ChecksPicturesWithTheProgramsOwnDecoder) {
    // GDI+ reads a JPEG under a .png name, as the program will: no warning.
    PackRun jpeg = RunPack(L"validate " + Quoted(Deployment(L"jpeg-logo")));
    EXPECT_EQ(jpeg.exitCode, 0u) << jpeg.output;
    // A warning would name the member, so the absence of its name stands for the absence of a
    // warning.
    EXPECT_FALSE(Says(jpeg, "config/logo.png")) << jpeg.output;
    PackRun broken = RunPack(L"validate " + Quoted(Deployment(L"broken-sheet")));
    EXPECT_EQ(broken.exitCode, 1u);
    EXPECT_TRUE(Says(broken, "error: config/style.png: cannot be decoded")) << broken.output;
}

// The table the native pack is run on too: both builds report the same.
TEST_F(PackExe, SaysWhatTheNativeToolSaysOnTheSharedTable) {
    std::vector<DeploymentCase> cases = ReadDeploymentCases(FromBuildTree(DEPLOYMENT_CASES));
    ASSERT_GE(cases.size(), 5u);
    for (const DeploymentCase& c : cases) {
        std::wstring name(c.deployment.begin(), c.deployment.end());
        PackRun run = RunPack(L"validate " + Quoted(Deployment(name.c_str())));
        EXPECT_EQ(run.exitCode, DWORD(c.status)) << c.deployment << "\n" << run.output;
        EXPECT_EQ(Lines(TableFindings(run.output, std::string(kDeployments.begin(), kDeployments.end()))),
                  Lines(c.findings))
            << c.deployment;
    }
}

// A picture pack.exe wrote, read with GDI+ (null when it cannot be read).
std::unique_ptr<Gdiplus::Bitmap> Written(const std::wstring& path) {
    auto picture = std::make_unique<Gdiplus::Bitmap>(path.c_str());
    if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return picture;
}

bool IsRed(Gdiplus::Bitmap& picture, int x, int y) {
    Gdiplus::Color c;
    picture.GetPixel(x, y, &c);
    return c.GetR() == 255 && c.GetG() == 0 && c.GetB() == 0;
}

// Pixels of `box` within 48 of `colour` in each channel: drawn text.
int PixelsNear(Gdiplus::Bitmap& picture, RECT box, COLORREF colour) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            Gdiplus::Color c;
            picture.GetPixel(x, y, &c);
            count += std::abs(c.GetR() - GetRValue(colour)) <= 48 && std::abs(c.GetG() - GetGValue(colour)) <= 48 &&
                    std::abs(c.GetB() - GetBValue(colour)) <= 48;
        }
    return count;
}

TEST_F(PackExe, PreviewWritesPicturesOfTheChosenSize) {
    const std::wstring folder = Out(L"preview");
    PackRun run = RunPack(L"preview " + Quoted(Deployment(L"gbk")) + L" " + Quoted(folder) + L" --size 1280x720");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(Says(run, "not written")) << run.output;
    const struct {
        const wchar_t* name;
        UINT width, height;
    } pictures[] = {{L"launcher.png", 640, 420},       {L"game-maximised.png", 1280, 720},
                    {L"game-normal.png", 1280, 720},   {L"server-list.png", 1280, 720},
                    {L"gm-chat.png", 438, 413}};
    for (const auto& expected : pictures) {
        std::unique_ptr<Gdiplus::Bitmap> picture = Written(folder + L"\\" + expected.name);
        ASSERT_TRUE(picture) << "decodes";
        EXPECT_EQ(picture->GetWidth(), expected.width);
        EXPECT_EQ(picture->GetHeight(), expected.height);
    }
    // The sample account name, right-aligned in its box (380 ... 480, 9 ... 27),
    // in the title's colour (the sample's titleColor 16777215, white), not outlined.
    std::unique_ptr<Gdiplus::Bitmap> game = Written(folder + L"\\game-maximised.png");
    ASSERT_TRUE(game);
    EXPECT_GE(PixelsNear(*game, {430, 9, 480, 27}, RGB(255, 255, 255)), 20) << "the name at the box's right";
    EXPECT_EQ(PixelsNear(*game, {380, 9, 420, 27}, RGB(255, 255, 255)), 0) << "nothing at its left";
    Gdiplus::Color corner;
    game->GetPixel(479, 26, &corner);
    EXPECT_NE(corner.GetValue() & 0xFFFFFF, 0xFF00FFu) << "no magenta outline where the name is drawn";
    // The panel under the server-list button (at 480): its switch button "换 服"
    // in the panel's action colour RGB(255, 225, 170).
    std::unique_ptr<Gdiplus::Bitmap> panel = Written(folder + L"\\server-list.png");
    ASSERT_TRUE(panel);
    EXPECT_GE(PixelsNear(*panel, {170, 32, 501, 110}, RGB(255, 225, 170)), 20) << "the switch caption";
    EXPECT_EQ(PixelsNear(*game, {170, 40, 501, 110}, RGB(255, 225, 170)), 0) << "no panel without it";
}

// With errors the preview still writes every picture the deployment gives,
// and marks where a picture is missing: link3's normal picture (at 40, 330;
// a 24-pixel box, as the picture would give the size), the logo (at 8, 2),
// and the close button's pictures (beyond the sheet: at 1280 - 34, 4, 26 x 22
// in the maximised window; in the GM chat window at 398, 6).
TEST_F(PackExe, PreviewWithErrorsWritesWhatItCanAndMarksTheMissingPictures) {
    const std::wstring folder = Out(L"preview-errors");
    PackRun run =
        RunPack(L"preview " + Quoted(Deployment(L"missing-pictures")) + L" " + Quoted(folder) + L" --size 1280x720");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_TRUE(Says(run, "pack: error: config/3_n.png: missing (link3 is a button)")) << run.output;
    EXPECT_FALSE(Says(run, "not written")) << run.output;
    std::unique_ptr<Gdiplus::Bitmap> launcher = Written(folder + L"\\launcher.png");
    ASSERT_TRUE(launcher);
    for (auto [x, y] : {std::pair{40, 330}, {63, 353}, {51, 341}}) EXPECT_TRUE(IsRed(*launcher, x, y)) << x << ", " << y;
    for (const wchar_t* name : {L"game-maximised.png", L"server-list.png"}) {
        std::unique_ptr<Gdiplus::Bitmap> game = Written(folder + L"\\" + name);
        ASSERT_TRUE(game);
        EXPECT_TRUE(IsRed(*game, 1280 - 34, 4) && IsRed(*game, 1280 - 34 + 25, 25)) << "the close button's mark";
        EXPECT_TRUE(IsRed(*game, 8, 2) && IsRed(*game, 8 + 23, 2 + 23)) << "the logo's mark";
        EXPECT_FALSE(IsRed(*game, 700, 16)) << "the band is drawn";
    }
    std::unique_ptr<Gdiplus::Bitmap> chat = Written(folder + L"\\gm-chat.png");
    ASSERT_TRUE(chat);
    EXPECT_TRUE(IsRed(*chat, 398, 6) && IsRed(*chat, 398 + 25, 6 + 21));
}

// pack.exe runs at the display's scale, as the program does; the buttons'
// caption font keeps its 96-dpi size, so at 120 dpi it finds the captions
// that do not fit as at 96 dpi, with the same widths.
TEST_F(PackExe, FindsTheSameCaptionsCutAt120Dpi) {
    std::vector<DeploymentCase> cases = ReadDeploymentCases(FromBuildTree(DEPLOYMENT_CASES));
    auto narrow = std::find_if(cases.begin(), cases.end(),
                               [](const DeploymentCase& c) { return c.deployment == "narrow-caption"; });
    ASSERT_NE(narrow, cases.end());
    PackRun run;
    {
        display_scale::Setting setting;
        ASSERT_TRUE(setting.Set(120));
        run = RunPack(L"validate " + Quoted(Deployment(L"narrow-caption")));
    }
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(Lines(TableFindings(run.output, std::string(kDeployments.begin(), kDeployments.end()))),
              Lines(narrow->findings));
}

// The release gate with the system's own verifier, as the clients check a
// download: the update packages of the self-update tests (x86_64, like the
// clients here), signed by throwaway signers A and B.
TEST_F(PackExe, PublishGatesThePackageWithTheSystemsSignatureCheck) {
    const std::wstring server = Out(L"www"), published = server + L"\\Launcher.exe";
    auto publish = [&](const std::wstring& package, const std::wstring& options = L" --machine x86_64") {
        return RunPack(L"publish " + Quoted(package) + L" " + Quoted(server) + options);
    };
    PackRun timestamped = publish(PackagePath(L"update-2.0-a-timestamped.exe"));
    ASSERT_EQ(timestamped.exitCode, 0u) << timestamped.output;
    EXPECT_FALSE(Says(timestamped, "warning")) << timestamped.output;
    EXPECT_EQ(Bytes(published), Bytes(PackagePath(L"update-2.0-a-timestamped.exe")));
    EXPECT_EQ(Bytes(server + L"\\version.txt"), (std::vector<uint8_t>{'2', '.', '0', '\r', '\n'}));

    // One byte of the signed image changed.
    std::vector<uint8_t> bytes = Bytes(PackagePath(L"update-2.0-a.exe"));
    ASSERT_GT(bytes.size(), 0x1000u);
    bytes[0x410] ^= 1;
    const std::wstring changed = Out(L"changed.exe");
    {
        std::ofstream out(changed.c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    struct Case {
        std::wstring package;
        std::wstring options;
        const char* says;
    } refused[] = {
        {changed, L" --machine x86_64", "its signature does not verify"},
        {PackagePath(L"update-2.0-unsigned.exe"), L" --machine x86_64", "the executable is not signed"},
        {PackagePath(L"update-2.0-a-timestamped.exe"), L"", "built for x86_64: clients of the i686 build"},
        {PackagePath(L"update-2.0-b.exe"), L" --machine x86_64", "already published there, signed by another"},
        {PackagePath(L"update-0.9-a.exe"), L" --machine x86_64", "already holds version 2.0, newer than this 0.9"},
    };
    for (const Case& c : refused) {
        PackRun run = publish(c.package, c.options);
        EXPECT_EQ(run.exitCode, 1u) << c.says << "\n" << run.output;
        EXPECT_TRUE(Says(run, c.says)) << c.says << "\n" << run.output;
        EXPECT_EQ(Bytes(published), Bytes(PackagePath(L"update-2.0-a-timestamped.exe"))) << c.says;
    }
    PackRun untimestamped = publish(PackagePath(L"update-2.0-a.exe"), L" --machine x86_64 --force");
    EXPECT_EQ(untimestamped.exitCode, 0u) << untimestamped.output;
    EXPECT_TRUE(Says(untimestamped, "signed without a timestamp")) << untimestamped.output;
}

}  // namespace
