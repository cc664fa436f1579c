#pragma once
// What the screen should show of a window, from the preview's drawing, and
// how far a picture of the screen is from it. The expectation is opaque
// where the window's own drawing is known (its pictures at the layout's
// places, a layered window's pixels over the black of a display that does
// not blend them) and transparent where the preview cannot know what the
// screen holds (pages, texts, buttons that appear later): those pixels
// are not compared.
#include <vector>

#include "picture.h"
#include "preview_layout.h"

// The launcher as the display shows it: the background's colours times
// their alpha over black, the buttons' pictures over them (but where they
// are black, the control dialog's key colour); the web areas not compared.
Picture ExpectedLauncherScreen(const LauncherLayout& layout, const Picture& background,
                               const std::vector<const Picture*>& buttonPictures);

// The game window as the display shows it: frame, shown buttons and logo
// copied opaque; the page, the title text, the account name and the
// buttons shown later not compared. Full screen is the page alone: nothing
// of it is compared but that it covers the screen, so no expectation.
Picture ExpectedGameWindowScreen(const GameWindowLayout& layout, const Picture& sheet, const Picture& logo);

// The GM chat window as the display shows it, titled `title` (bytes of the
// settings' code page): its fill, the line along its edges, the title and
// the close button with its caption; its page not compared. Where the
// system draws no text and lines, only the fill away from the edges and
// the close button's picture are compared.
Picture ExpectedGmChatScreen(const GmChatLayout& layout, const Picture& sheet, const std::string& title);

struct ScreenComparison {
    int compared = 0;   // opaque pixels of the expectation
    int differing = 0;  // of them, the ones the screen shows otherwise
    bool Matches() const;
    // The screen's picture, dimmed; differing pixels red, pixels not
    // compared tinted blue.
    Picture difference;
};

// Compares the screen's picture `shown` at (left, top) with `expected`
// (pixels off the picture differ). A pixel differs when a channel is more
// than `tolerance` away; a few may (anti-aliased edges and text).
ScreenComparison CompareWithScreen(const Picture& expected, const Picture& shown, int left, int top,
                                   int tolerance = 24);
