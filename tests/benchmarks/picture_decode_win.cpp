// Decoding the sample deployment's pictures from a stream over their bytes,
// the time per picture, one of two ways: GDI+ alone (a bitmap from the
// stream), or the program's own loading (CSkinImage from the bytes: its own
// reader for the common PNG, the system's PNG decoder for other PNG, GDI+
// for anything else).
//   picture_decode_benchmark.exe <deployment config folder> [rounds] [gdiplus|program]
#include <windows.h>
#include <gdiplus.h>
#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/skin_image_win.h"

namespace {

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Milliseconds for one decode of `bytes`, or a negative value when it fails.
double DecodeWithGdiplus(const std::vector<uint8_t>& bytes) {
    double start = Now();
    IStream* stream = SHCreateMemStream(bytes.data(), UINT(bytes.size()));
    if (!stream) return -1;
    auto* bitmap = Gdiplus::Bitmap::FromStream(stream);
    bool ok = bitmap && bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetWidth() > 0;
    delete bitmap;
    stream->Release();
    return ok ? Now() - start : -1;
}

double DecodeAsTheProgram(const std::vector<uint8_t>& bytes) {
    double start = Now();
    CSkinImage image;
    return image.Load(bytes) ? Now() - start : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_decode_benchmark <config folder> [rounds] [gdiplus|program]\n");
        return 2;
    }
    std::string folder = argv[1];
    int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    std::string way = argc > 3 ? argv[3] : "gdiplus";
    if (rounds < 1 || (way != "gdiplus" && way != "program")) return 2;
    auto Decode = way == "program" ? &DecodeAsTheProgram : &DecodeWithGdiplus;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // as the program's interface thread
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*.png").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 1;
    std::vector<std::string> names;
    do names.push_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());

    double first = -1, total = 0;
    for (const std::string& name : names) {
        std::ifstream in(folder + "\\" + name, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (first < 0) first = Decode(bytes);  // loads the codecs
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) times.push_back(Decode(bytes));
        std::sort(times.begin(), times.end());
        std::printf("%-14s %8zu bytes  median %.3f ms\n", name.c_str(), bytes.size(), times[times.size() / 2]);
        total += times[times.size() / 2];
    }
    std::printf("%s: first decode in the process (codecs loaded): %.1f ms; all %zu pictures once: %.1f ms\n",
                way.c_str(), first, names.size(), total);
    Gdiplus::GdiplusShutdown(token);
    CoUninitialize();
    return 0;
}
