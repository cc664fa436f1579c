#pragma once
// A child window that hosts an ActiveX control in place: the client site,
// in-place site and frame the control talks to, and the keyboard hand-off
// the control needs for its accelerators.
#include <windows.h>
#include <ole2.h>

#include <memory>

#include "platform/com_ptr.h"
#include "platform/window_win.h"

class OleControlHost : public Window {
public:
    OleControlHost();
    ~OleControlHost() override;

    // Creates the host window as a child of `parent` and the control
    // `clsid` in it, activated in place over the host's client area.
    bool CreateControl(REFCLSID clsid, const wchar_t* name, DWORD style, const RECT& rect, HWND parent, UINT id);
    // The control's IUnknown (no reference added), null without a control.
    IUnknown* GetControlUnknown() const { return control_.Get(); }

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    // Deactivates and closes the control; its window goes with it.
    void CloseControl();

private:
    class Site;
    void FitControl();
    void PlaceControl(const RECT& rect);

    std::unique_ptr<Site> site_;
    RECT controlRect_{};  // the control's place in the host's client area
    ComPtr<IOleObject> control_;
};
