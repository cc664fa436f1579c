// The page bridge, both ways: window.external for page script, and the
// game window's calls of the page functions clientCallJs and isReady.
#include "game/game_dialog_callback_win.h"

#include <cstdio>
#include <new>
#include <vector>

#include "game/game_dialog_win.h"
#include "game/gm_chat_window_win.h"
#include "game/layout_win.h"
#include "game/script_commands.h"
#include "platform/text.h"

// ---------------------------------------------------------------------------
// window.external

STDMETHODIMP ClientCall::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The pointer is already null here, so a refused interface leaves the caller nothing stale.
    // Both accepted identifiers get the same pointer, which keeps the object's COM identity
    // single.
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    // The pointer handed out carries its own reference; without it the caller's Release would use
    // up the owner's.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ClientCall::Release() {
    // Kept in a local because the object, counter included, may be gone by the time the count is
    // returned.
    long count = --references_;
    if (count == 0) delete this;
    return ULONG(count);
}

// Only the first name is resolved; the dispids entries of further names, which would be argument
// names, stay as they were.
STDMETHODIMP GameDialogCallback::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* dispids) {
    if (count < 1 || !names || !names[0] || !dispids) return E_NOTIMPL;
    static const struct {
        const wchar_t* name;
        DISPID dispid;
    } kMethods[] = {{L"JsCallClient", kDispJsCallClient},
                    {L"getGsName", kDispGetGsName},
                    {L"getNewMsg", kDispGetNewMsg},
                    {L"Is360Game", kDispIs360Game}};
    for (const auto& method : kMethods)
        if (lstrcmpW(names[0], method.name) == 0) {
            dispids[0] = method.dispid;
            return S_OK;
        }
    return E_NOTIMPL;
}

STDMETHODIMP GameDialogCallback::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                        EXCEPINFO*, UINT*) {
    // Nothing may throw into the script engine.
    try {
        return InvokeMethod(dispid, params);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT GameDialogCallback::InvokeMethod(DISPID dispid, DISPPARAMS* params) {
    CGameDialog* game = findGameWindow_ ? findGameWindow_() : nullptr;
    switch (dispid) {
    case kDispJsCallClient:
        if (game) game->OnJsCallClient(params);
        return S_OK;
    case kDispGetGsName:
        if (!game) return S_FALSE;
        game->ClearGmButtonWaiting();
        if (CGmChatWnd* chat = game->GmChat()) chat->OnGmPageCall(dispid, params);
        return S_OK;
    case kDispGetNewMsg:
        if (!game) return S_FALSE;
        if (CGmChatWnd* chat = game->GmChat()) chat->OnGmPageCall(dispid, params);
        return S_OK;
    case kDispIs360Game:
        if (!game) return S_FALSE;
        if (game->NormalRectComputed()) game->Relayout();
        return S_OK;
    default:
        return S_OK;
    }
}

// ---------------------------------------------------------------------------
// JsCallClient

namespace {
ScriptValue ScriptValueOf(const VARIANT& value) {
    switch (value.vt) {
    case VT_INT:
        return {ScriptValue::kInteger, value.intVal, L""};
    case VT_UINT:
        return {ScriptValue::kInteger, value.uintVal, L""};
    case VT_BSTR:
        return {ScriptValue::kString, 0, BoundedScriptText(value.bstrVal, SysStringLen(value.bstrVal))};
    default:
        return {};
    }
}

// The text of commands 4 and 6 in the OEM code page; nothing when it does
// not fit the 256-byte field with its zero.
std::optional<std::string> FieldText(const std::optional<std::wstring>& text) {
    if (!text) return std::nullopt;
    std::string bytes = OemFromWide(*text);
    // Measured after conversion, where one character may take two bytes: 255 bytes pass, 256 are
    // refused whole rather than cut.
    if (bytes.size() + 1 > 256) return std::nullopt;
    return bytes;
}
}  // namespace

void CGameDialog::OnJsCallClient(const DISPPARAMS* params) {
    if (!params || params->cArgs == 0 || !params->rgvarg) return;
    // rgvarg holds the arguments last first. Only the command and its text
    // count: any further ones a page passes are never read or copied.
    std::vector<ScriptValue> arguments;
    const UINT used = params->cArgs < 2 ? params->cArgs : 2;
    for (UINT n = 0; n < used; ++n) arguments.push_back(ScriptValueOf(params->rgvarg[params->cArgs - 1 - n]));
    JsClientCall call = DecodeJsCallClient(arguments);

    switch (call.command) {
    case kJsCloseNow:
        Dialog::OnOK();
        break;
    case kJsRestart:
        RestartProgram();
        Dialog::OnOK();
        break;
    case kJsServiceLink: {
        // The page chooses what the button opens, but only an address of a
        // scheme the deployer allows: never a program or a file on this
        // machine, nor another protocol handler installed on it.
        std::optional<std::string> link = FieldText(call.text);
        CxSkinButton* service = FindButtonByType(kServiceButtonType);
        std::vector<std::string> schemes = ServiceLinkSchemes(config_.GameButtons(), config_.Settings().linkSchemes);
        if (link && service && IsAcceptableServiceLink(*link, schemes)) service->SetLinkUrl(link->c_str());
        break;
    }
    case kJsTitleSuffix: {
        std::optional<std::string> suffix = FieldText(call.text);
        if (!suffix) break;
        titleText_ = TitleWithSuffix(config_.Settings().title, *suffix);
        titleRewritten_ = true;  // a server name the lookups bring later stays out
        // Only the title changed: nothing moves, and the page and the other
        // parts of the band stay as they are.
        RepaintTitle();
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Calls into the page

void CGameDialog::NotifyPageMouse(int code, POINT screenPoint, bool shift) {
    RECT window{};
    GetWindowRect(Hwnd(), &window);
    std::optional<LayoutPoint> page = PagePoint(FromPoint(screenPoint), {int(window.left), int(window.top)},
                                                pieces_, maximised_, fullScreen_);
    if (!page) return;  // in the title band
    char values[64];
    std::snprintf(values, sizeof values, "%d,%d,%d", page->x, page->y, shift ? 1 : 0);
    // A right press at page point 120,45 with Shift held goes out as "2,120,45,1".
    CallClientCallJs(code, values);
    page_.CallPageFunction("isReady", nullptr, nullptr);
}

void CGameDialog::CallClientCallJs(int code, const std::string& values) {
    std::string text = std::to_string(code);
    // Without values the code goes alone, with no trailing comma.
    if (!values.empty()) text += "," + values;
    page_.CallPageFunction("clientCallJs", nullptr, text.c_str());
}
