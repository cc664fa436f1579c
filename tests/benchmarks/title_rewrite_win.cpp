// What a page that rewrites the title band costs the interface thread: the
// real game window made in this process from a package, at the screen's
// size (1920 x 1080 under scripts/with-display.sh with XVFB_SCREEN), and
// page script's calls through window.external as the page makes them:
//   - JsCallClient("6", text): the title becomes title-text;
//   - getGsName(name) of the chat page: the GM button takes the name.
// Each iteration is one call with a text other than the last one, and then
// the painting it left queued, so deferred drawing counts too.
//   title_rewrite_benchmark.exe <package> [Google Benchmark flags]
// The account interface and the game page point at a closed loopback port,
// so set-up waits for no network.
#include <winsock2.h>
#include <windows.h>
#include <gdiplus.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/client_config.h"
#include "game/game_dialog_win.h"
#include "game/gm_chat_window_win.h"
#include "offline_package_win.h"

namespace {

constexpr DISPID kJsCallClient = 100;
constexpr DISPID kGetGsName = 101;

CGameDialog* game = nullptr;
int status = 1;

// Script strings, in script order, as the page passes them.
HRESULT CallBridge(IDispatch* bridge, DISPID dispid, const std::vector<const wchar_t*>& texts) {
    std::vector<VARIANT> lastFirst(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        VariantInit(&lastFirst[i]);
        lastFirst[i].vt = VT_BSTR;
        lastFirst[i].bstrVal = SysAllocString(texts[texts.size() - 1 - i]);
    }
    DISPPARAMS params{lastFirst.data(), nullptr, UINT(lastFirst.size()), 0};
    HRESULT hr = bridge->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                nullptr);
    for (VARIANT& value : lastFirst) VariantClear(&value);
    return hr;
}

// What the call left for the message loop: its painting above all.
void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void BM_TitleRewrite(benchmark::State& state) {
    const wchar_t* texts[] = {L"\u4e00\u533a \u661f\u8fb0", L"\u4e8c\u533a \u661f\u8fb0 12:00:01"};
    size_t n = 0;
    for (auto _ : state) {
        CallBridge(game->Bridge(), kJsCallClient, {L"6", texts[n++ % 2]});
        DrainMessages();
    }
    if (game->TitleText().find('-') == std::string::npos) state.SkipWithError("the title was not rewritten");
}

void BM_GmNameRewrite(benchmark::State& state) {
    if (!game->GmChat()) {
        state.SkipWithError("no GM chat window");
        return;
    }
    // Names of different lengths: the GM button changes its width and place.
    const wchar_t* names[] = {L"\u5ba2\u670d\u5c0f\u7f8e", L"\u5ba2\u670d\u5c0f\u7f8e\u4e8c\u53f7"};
    size_t n = 0;
    for (auto _ : state) {
        CallBridge(game->GmChat()->Bridge(), kGetGsName, {names[n++ % 2]});
        DrainMessages();
    }
}

BENCHMARK(BM_TitleRewrite)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_GmNameRewrite)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Waits for the window's set-up and its chat window, then runs the
// benchmarks inside the window's modal loop, as page script runs.
void CALLBACK Run(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    static int waited = 0;
    if (!game->IsSetUpDone() || !game->GmChat() || !game->AccountLookupsOver()) {
        if (++waited < 300) {
            SetTimer(nullptr, 0, 100, &Run);
            return;
        }
        std::fprintf(stderr, "title_rewrite_benchmark: the game window's set-up did not end\n");
        game->EndDialog(IDCANCEL);
        return;
    }
    RECT window;
    GetWindowRect(game->Hwnd(), &window);
    std::printf("game window %ld x %ld\n", window.right - window.left, window.bottom - window.top);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    status = 0;
    game->EndDialog(IDCANCEL);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: title_rewrite_benchmark <package> [benchmark flags]\n");
        return 2;
    }
    CClientConfig config;
    const std::string nowhere = OpenOfflinePackage(argv[1], config);
    if (nowhere.empty()) {
        std::fprintf(stderr, "title_rewrite_benchmark: cannot read the package %s\n", argv[1]);
        return 2;
    }

    OleInitialize(nullptr);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    {
        CGameDialog dialog(config);
        dialog.SetPageUrl(nowhere + "/game/play?skey=7");
        game = &dialog;
        Dialog::SetMainWindow(&dialog);
        SetTimer(nullptr, 0, 500, &Run);
        dialog.DoModal();
        Dialog::SetMainWindow(nullptr);
        game = nullptr;
    }
    Gdiplus::GdiplusShutdown(token);
    OleUninitialize();
    return status;
}
