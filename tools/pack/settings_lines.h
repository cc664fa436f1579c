#pragma once
// The settings text line by line, as the program's INI reader takes it:
// which lines open a section and which set a key, with their line numbers,
// so that findings can name the line a deployer has to change.
#include <string>
#include <string_view>
#include <vector>

struct SettingsLine {
    enum Kind { kSection, kKey };
    Kind kind;
    int line;             // 1-based
    std::string section;  // as written; a key before any section header has ""
    std::string key;      // kKey: as written
    std::string value;    // kKey: blanks around it dropped
};

// Comments (";" or "#" first), blank lines and lines that are neither a
// section nor hold "=" are left out. Lines end with CR, LF or CR LF.
std::vector<SettingsLine> ScanSettingsLines(std::string_view text);

// The names compare without regard to letter case: "GameButton1" and
// "gamebutton1" are one section.
std::string LowerCase(std::string_view name);
