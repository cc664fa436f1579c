#pragma once
// The document mode the browser control gives pages of this program: the
// per-user browser emulation value named after the executable's file name.
// Read by the control when the process makes its first one.

// Writes mode * 1000 (7 = IE7 ... 11 = IE11, each honouring a page's
// doctype) for this executable. Mode 0 (no documentMode) removes a value
// this program wrote earlier for its executable's name (one of those
// writes, 7000 ... 11000), so that a deployment that drops the setting gets
// the system's default mode again; any other value there is left alone.
// Any other mode changes nothing. Returns whether a value was written or
// removed.
bool WriteDocumentMode(int mode);

// The value's key under HKEY_CURRENT_USER.
inline constexpr wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
