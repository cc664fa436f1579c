// GDI+ decoding of the sample deployment's pictures, as the program decodes
// them (a stream over the member's bytes): the time per picture.
//   picture_decode_benchmark.exe <deployment config folder> [rounds]
#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Milliseconds for one decode of `bytes`, or a negative value when it fails.
double Decode(const std::vector<char>& bytes) {
    double start = Now();
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
    if (!stream) return -1;
    auto* bitmap = Gdiplus::Bitmap::FromStream(stream);
    bool ok = bitmap && bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetWidth() > 0;
    delete bitmap;
    stream->Release();
    return ok ? Now() - start : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_decode_benchmark <config folder> [rounds]\n");
        return 2;
    }
    std::string folder = argv[1];
    int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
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
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (first < 0) first = Decode(bytes);  // loads the codecs
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) times.push_back(Decode(bytes));
        std::sort(times.begin(), times.end());
        std::printf("%-14s %8zu bytes  median %.3f ms\n", name.c_str(), bytes.size(), times[times.size() / 2]);
        total += times[times.size() / 2];
    }
    std::printf("first decode in the process (codecs loaded): %.1f ms; all %zu pictures once: %.1f ms\n", first,
                names.size(), total);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
