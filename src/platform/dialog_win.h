#pragma once
// Dialogs from the program's dialog templates, modal or modeless. The modal
// loop lets windows pre-translate their messages: the target window and
// its parents first, then the main window.
#include "platform/window_win.h"

class Dialog : public Window {
public:
    Dialog(UINT templateId, Window* owner) : templateId_(templateId), owner_(owner) {}

    // Runs the dialog until EndDialog; returns its result, -1 when the
    // dialog could not be created.
    INT_PTR DoModal();
    // Creates the dialog modeless with the owner given to the constructor.
    bool Create();
    // Creates it modeless and shows it without activating it or taking the
    // focus, whatever its template and OnInitDialog ask: for a window that
    // joins one the player already sees, which stays the active one.
    bool CreateShownInactive();
    // With false, DoModal shows the dialog without activating it: the
    // dialog activates itself once it is ready for the player.
    void SetActivatedOnShow(bool activated) { activatedOnShow_ = activated; }
    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(INT_PTR result);

    Window* Owner() const { return owner_; }
    UINT TemplateId() const { return templateId_; }

    // The keyboard interface of dialogs (Tab, Enter, Escape, mnemonics)
    // for messages to this dialog and its controls.
    BOOL PreTranslateMessage(MSG* message) override;

    // The window that pre-translates the messages of every window of the
    // thread after their own chain (the application's main window).
    static void SetMainWindow(Window* window);
    static Window* MainWindow();

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    static bool PreTranslateChain(MSG* message);

    UINT templateId_;
    Window* owner_;
    bool modal_ = false;
    bool ended_ = false;
    bool showInactive_ = false;
    bool activatedOnShow_ = true;
    INT_PTR result_ = -1;
};
