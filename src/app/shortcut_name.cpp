#include "app/shortcut_name.h"

#include <algorithm>

namespace {
bool IsForbidden(char16_t c) {
    static const std::u16string kReserved = u"\\/:*?\"<>|";
    return c < 0x20 || c == 0x7F || kReserved.find(c) != std::u16string::npos;
}

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'.'; }

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// The system takes these names, with any extension and blanks before it,
// as devices: a shortcut "CON.lnk" would be written to no file at all.
bool IsDeviceName(const std::u16string& name) {
    std::u16string stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), Upper);
    for (const char16_t* device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (stem == device) return true;
    if (stem.size() != 4 || (stem.compare(0, 3, u"COM") != 0 && stem.compare(0, 3, u"LPT") != 0)) return false;
    // The digits 1 ... 9, and the superscript digits the system counts too.
    char16_t digit = stem[3];
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}
}  // namespace

std::u16string ShortcutFileName(const std::u16string& title) {
    std::u16string name;
    for (char16_t c : title) {
        if (IsForbidden(c)) c = u'_';
        if (c == u'.' && !name.empty() && name.back() == u'.') continue;  // never ".."
        name += c;
    }
    size_t first = 0;
    while (first < name.size() && IsTrimmed(name[first])) ++first;
    size_t end = name.size();
    while (end > first && IsTrimmed(name[end - 1])) --end;
    name = name.substr(first, end - first);
    if (IsDeviceName(name)) name.insert(name.begin(), u'_');
    return name;
}
