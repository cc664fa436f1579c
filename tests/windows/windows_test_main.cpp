// gtest main of the Windows tests: the first argument that is not a gtest
// flag names the folder of the test packages. With SKIPPED_EXIT_CODE set, a
// run in which nothing failed but a case skipped ends with that code, so
// that ctest shows the entry as skipped rather than passed. A display scale
// that a killed run left set is put back before any test reads it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <ole2.h>
// after ole2.h, which declares what GDI+ uses
#include <gdiplus.h>

#include <string>

#include "display_scale.h"
#include "process_driver.h"

namespace {
std::wstring packagesFolder;

int ExitCode(int result) {
    const char* skippedCode = std::getenv("SKIPPED_EXIT_CODE");
    if (result != 0 || !skippedCode || testing::UnitTest::GetInstance()->skipped_test_count() == 0) return result;
    return std::atoi(skippedCode);
}
}  // namespace

const std::wstring& PackagesFolder() { return packagesFolder; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    display_scale::PutBackWhatAnEndedRunLeft();
    if (argc > 1) {
        std::string folder = argv[1];
        for (char& c : folder)
            if (c == '/') c = '\\';
        packagesFolder.assign(folder.begin(), folder.end());
    }
    OleInitialize(nullptr);  // the browser control needs OLE, not only COM
    // Pictures are decoded and drawn with GDI+, as in the program.
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
    int result = RUN_ALL_TESTS();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    OleUninitialize();
    return ExitCode(result);
}
