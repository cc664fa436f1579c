#pragma once
// The launcher's decisions, free of the system.
#include <string>
#include <vector>

#include "browser/external_trust.h"
#include "config/config_records.h"
#include "skin/layered_geometry.h"

// The login has led to the game page: the address, as the browser gives
// it, contains the configured game-page text (character for character; an
// empty text is in every address).
bool ReachesGamePage(const std::wstring& url, const std::wstring& gameHeader);

// The address of a navigation in each form the browser may give it to
// BeforeNavigate2, where ReachesGamePage looks at it: as written (Wine's
// control passes it on unchanged) and, for an http or https address, as
// Internet Explorer writes it: scheme and host in lower case, the port
// dropped where it is the scheme's own, and "/" for an empty path. The
// written form comes first; a form given twice is given once.
std::vector<std::wstring> NavigatedAddressForms(const std::wstring& url);

// Whether a caught game address is vouched for, so that the game window may
// open it (and trust it: its documents get window.external): the launcher
// itself navigated there (its start address), or every document from the
// one that navigates up to the web area's top document is trusted, each
// decided on its location at that moment: the one the browser shows, never
// an address merely asked for earlier (a 204, a download, a navigation
// superseded at once). `locationsUpToTop` holds the navigating browser's
// location, then its parent frames', the top document's last; it is empty
// when that chain could not be followed to the top. A trusted document
// framed by an untrusted one (the login page or a framable error page of
// the login host inside another site, or inside an advert's frame) vouches
// for nothing: the page around it can set its frame's address. Any other
// catch is cancelled, and the launcher stays.
bool CatchIsVouchedFor(bool launchersOwnNavigation, const std::vector<std::wstring>& locationsUpToTop,
                       const ExternalTrust& trust);

// Whether a launcher button opens its url through the shell when clicked:
// only a link button (type 1), and only an address of a scheme the game
// window's links take (http, https, a scheme of the deployer's
// linkSchemes). The minimise and close buttons never do: their sample url
// "_blank" would be opened relative to the working folder, where the
// shell's search for a program of that name may find "_blank.exe".
bool LauncherButtonOpensLink(const LinkItem& link, const std::vector<std::string>& linkSchemes);

// Where a [link%d] element lies in the launcher's client area: a button at
// the link's x and y with its normal picture's size, a web area with the
// link's own width and height.
ScreenRect LinkButtonRect(const LinkItem& link, int pictureWidth, int pictureHeight);
ScreenRect LinkWebAreaRect(const LinkItem& link);

// A completed document that is the login page itself, not the blank start
// page or a script address: the web area may show it.
bool RevealsLoginPage(const std::string& url);

// What a key press in the launcher does before the dialog sees it.
enum class LauncherKey {
    kToPage,    // Enter and Escape: never dialog keys, the page gets them
    kSwallow,   // function keys, and anything with Ctrl or Shift held
    kDefault,   // the dialog's usual handling
};
LauncherKey ClassifyTranslucentKey(unsigned virtualKey, bool controlHeld, bool shiftHeld);
LauncherKey ClassifyControlKey(unsigned virtualKey);
