#pragma once
// The layered window pair: a translucent dialog whose every pixel comes
// from a background picture with alpha, and a colour-keyed control dialog
// that it owns, lying exactly over it, holding the real controls.
#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/dialog_win.h"
#include "platform/handles.h"

class CTranslucentWnd;

// Makes a hidden instance of a dialog template, destroyed when the thread
// next takes its messages (in the real dialog's loop). The first dialog a
// thread makes pays for the thread's window set-up and for loading the
// template's font; done while the thread would otherwise wait, the real
// dialog later finds both ready. Kept until the real dialog exists, because
// the thread's last window going takes some of that set-up with it. The
// template must not be visible.
void MakeDialogAhead(UINT templateId);

// Widgets ask their dialog to draw again through this.
class IRenderListener {
public:
    virtual ~IRenderListener() = default;
    virtual void OnWidgetChanged(CTranslucentWnd* widget) = 0;
};

// A widget drawn into the translucent dialog's picture.
class CTranslucentWnd : public Window {
public:
    CTranslucentWnd();
    bool IsVisible() const { return visible_; }
    void SetRenderListener(IRenderListener* listener) { listener_ = listener; }
    virtual void DrawOn(Gdiplus::Graphics& graphics) = 0;

protected:
    void NotifyChanged() {
        if (listener_) listener_->OnWidgetChanged(this);
    }

private:
    bool visible_ = false;  // in step with WS_VISIBLE
    IRenderListener* listener_ = nullptr;
};

class CStandardDialog : public Dialog {
public:
    CStandardDialog(UINT templateId, COLORREF colourKey, Window* owner);

    // Creates the dialog modeless from its template and shows it; with
    // `activate` false the window that is active stays so.
    bool CreateAndShow(bool activate = true);
    // At most 254 bytes are kept.
    void SetStartUrl(const char* text);
    const char* GetStartUrl() const { return startText_; }
    void SetPartner(Window* partner) { partner_ = partner; }
    // Where the dialog goes (screen rectangle) before it first shows: placed
    // while still hidden, it is drawn and shaped once instead of at the
    // template's size and then again.
    void SetInitialPlace(const RECT& place) {
        initialPlace_ = place;
        hasInitialPlace_ = true;
    }
    Window* GetPartner() const { return partner_; }

protected:
    // Makes the dialog's controls; then (see below) it becomes colour-keyed
    // and takes its place. Returns as OnInitDialog does.
    virtual BOOL OnInitControls() { return TRUE; }
    // Made while the dialog is still an ordinary hidden window: it becomes
    // layered and is placed after OnInitControls, still before it shows, so
    // that controls that start work of their own (a page's request) start
    // it before those steps, which wait on the display.
    BOOL OnInitDialog() final;
    // Enter, Escape and the close command close the whole pair.
    void OnOK() override;
    void OnCancel() override;

private:
    void CloseParent();

    COLORREF colourKey_;
    UniqueGdiObject background_;
    Window* partner_ = nullptr;
    RECT initialPlace_{};
    bool hasInitialPlace_ = false;
    char startText_[255] = {};
};

class CTranslucentDialog : public Dialog, public IRenderListener {
public:
    // Takes ownership of the background picture.
    CTranslucentDialog(UINT templateId, Gdiplus::Bitmap* background, Window* parent);
    ~CTranslucentDialog() override;

    void SetDraggable(bool draggable) { draggable_ = draggable; }
    // The control dialog is made once the picture has shown, rather than
    // while this dialog is made: showing a colour-keyed window costs more
    // than the picture itself, and until its controls exist it shows nothing.
    // The picture then shows without being activated and is activated once
    // the controls are made: the activation's round trips to the display
    // would otherwise delay the controls (and a page they load).
    void SetControlsAfterShowing(bool after) {
        controlsAfterShowing_ = after;
        SetActivatedOnShow(!after);
    }
    void SetCentreOnCreate(bool centre) { centreOnCreate_ = centre; }
    // For a background whose pixels another thread is still writing: its
    // size, for the window (the bitmap is not touched until then), and the
    // wait for them, called once before the first drawing; false when they
    // could not be had, and the dialog then ends before it shows (its
    // creation fails).
    void SetBackgroundPending(SIZE size, std::function<bool()> ready) {
        pendingSize_ = size;
        backgroundReady_ = std::move(ready);
    }
    // With the controls made after showing: called once, when the picture
    // has shown and the controls are made (work that would have slowed the
    // show waits for it).
    void SetOnShown(std::function<void()> shown) { onShown_ = std::move(shown); }
    void AddWidget(CTranslucentWnd* widget);
    void RemoveWidget(CTranslucentWnd* widget);
    // Brackets a batch of widget changes: one redraw, at the end.
    void BeginDeferredRender();
    void EndDeferredRender();
    // Composes the picture and pushes it to the system.
    void RenderLayered();
    void OnWidgetChanged(CTranslucentWnd* widget) override;

    CStandardDialog* ControlDialog() const { return controlDialog_.get(); }

protected:
    // The companion, made with new and not yet created; null for none.
    virtual CStandardDialog* MakeControlDialog() = 0;
    // Creates and registers widgets before the first drawing.
    virtual void OnInitWidgets() = 0;
    BOOL OnInitDialog() override;

private:
    LRESULT OnCreate(LPARAM lParam);
    void MakeControls();
    // Puts the control dialog back above the picture, without activating it.
    void RaiseControls();
    LRESULT OnMoving(LPARAM lParam);

    BLENDFUNCTION blend_{};
    std::unique_ptr<Gdiplus::Bitmap> background_;
    std::function<bool()> backgroundReady_;
    SIZE pendingSize_{};
    std::function<void()> onShown_;
    bool draggable_ = true;
    bool centreOnCreate_ = true;
    bool deferred_ = false;
    bool controlsAfterShowing_ = false;
    std::unique_ptr<CStandardDialog> controlDialog_;
    std::vector<CTranslucentWnd*> widgets_;
};
