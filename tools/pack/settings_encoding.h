#pragma once
// The settings text as the program must get it: GBK bytes, used unconverted.
// Editors today often save UTF-8, which players would see as garbled titles
// and messages, so pack converts such a text, and refuses one it cannot
// read as either encoding, naming the line.
#include <string>
#include <string_view>

struct SettingsText {
    enum Result {
        kUnchanged,  // plain ASCII, or GBK already
        kConverted,  // UTF-8 (with or without a byte-order mark), now GBK
        kUnreadable,
    };
    Result result = kUnchanged;
    std::string bytes;    // what goes into the archive; empty when unreadable
    int line = 0;         // kUnreadable: the 1-based line that stops it
    std::string problem;  // kUnreadable: what is wrong with that line
};

// A text that is valid UTF-8 and not plain ASCII is taken as UTF-8 (a GBK
// text is valid UTF-8 only by rare chance); otherwise as GBK.
SettingsText ToProgramEncoding(std::string_view text);

// A settings value (GBK bytes) as UTF-8 for a message; bytes that are not
// GBK are shown as \xNN.
std::string DisplayText(std::string_view gbk);
