#pragma once
// The image button of every window: owner-drawn from the pictures handed
// to it (normal, pressed, hover, and optional disabled, focus and mask),
// with a caption, a tool tip and a link the shell opens on a click.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "platform/window_win.h"
#include "skin/skin_button_rules.h"

// Sent to the other buttons of a radio group when one becomes checked.
constexpr UINT kUncheckMessage = WM_USER + 0x100;

class CxSkinButton : public Window {
public:
    CxSkinButton();
    ~CxSkinButton() override;

    // Creates the button ("BUTTON" class, caption in the ANSI code page).
    bool Create(const char* caption, DWORD style, const RECT& rect, HWND parent, UINT id);
    // Takes over a button of a dialog template.
    bool SubclassDlgItem(UINT id, HWND parent);

    // Takes ownership of every non-null picture; the old ones are deleted.
    void ApplySkin(HBITMAP normal, HBITMAP pressed, HBITMAP hover, HBITMAP disabled, HBITMAP focus, HBITMAP mask,
                   int drawMode, int border, int focusMargin);
    void ApplySkinResources(UINT normal, UINT pressed, UINT hover, UINT disabled, UINT focus, UINT mask,
                            int drawMode, int border, int focusMargin);
    // The tool tip's text, in the ANSI code page or wide. The tip window
    // itself is made when the pointer first comes over the button: a window
    // of tips costs its own window each, made before the player sees any.
    void SetTipText(const char* text);
    void SetTipText(std::wstring text);
    const std::wstring& GetTipText() const { return tipText_; }
    COLORREF SetCaptionColour(COLORREF colour);
    void SetLinkUrl(const char* text) { link_ = LinkFromSetting(text ? text : ""); }
    const std::string& GetLinkUrl() const { return link_; }
    void SetTag(BYTE tag) { tag_ = tag; }
    BYTE GetTag() const { return tag_; }
    void SetRecordIndex(int32_t index) { recordIndex_ = index; }
    int32_t GetRecordIndex() const { return recordIndex_; }

    int GetDrawMode() const { return drawMode_; }
    int GetFocusMargin() const { return focusMargin_; }
    // Null until the pointer has come over a button that has a tip.
    HWND GetTip() const { return tip_; }

private:
    void PreSubclassWindow();
    void DrawItem(const DRAWITEMSTRUCT& item);
    void DrawPicture(HDC dc, HBITMAP picture, const RECT& r);
    void MakeRegionFromMask();
    void MakeTip();
    void RelayToTip(UINT message, WPARAM wParam, LPARAM lParam);
    bool IsUnderPoint(LPARAM clientPoint) const;
    void ToggleCheck();
    void Invalidate() { InvalidateRect(Hwnd(), nullptr, FALSE); }
    bool HasCapture() const { return GetCapture() == Hwnd(); }

    std::string link_;
    bool checked_ = false;
    ButtonKind kind_ = ButtonKind::kPush;
    bool hover_ = false;
    bool pressing_ = false;
    bool hasTip_ = false;
    std::wstring tipText_;
    HWND tip_ = nullptr;  // owned by the button's window
    UniqueGdiObject normal_, pressed_, disabled_, mask_, hoverPicture_, focus_;
    int focusMargin_ = 0;
    COLORREF captionColour_;
    HRGN region_ = nullptr;  // belongs to the window once set
    int border_ = 0;
    BYTE tag_ = 0;
    int32_t recordIndex_ = 0;
    int drawMode_ = 1;
};
