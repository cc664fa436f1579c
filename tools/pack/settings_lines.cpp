/*
 * Turns a settings text into a list of section headers and key assignments in the order they
 * stand. Each entry carries its line number and the section in force at that point, copied as
 * strings, so the result does not depend on the text staying alive.
 */
#include "settings_lines.h"

#include <cctype>

namespace {

// Drops spaces and tabs at both ends; a text of nothing else becomes empty.
std::string_view Trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The lines of the text: CR LF, LF and a lone CR each end one.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Skips the LF of a CR LF so that the pair ends one line. In "a\r\nb" the CR is at 1, and
        // the next line starts at 3.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A line end at the very end of the text does not add an empty line after it.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::vector<SettingsLine> ScanSettingsLines(std::string_view text) {
    std::vector<SettingsLine> scanned;
    std::string section;
    std::vector<std::string_view> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Counted before anything is skipped, so comments and blank lines keep the numbers true to
        // the file.
        const int number = int(i + 1);
        std::string_view line = Trimmed(lines[i]);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t end = line.find(']');
            // A header without its closing bracket is ignored, and the keys after it still belong
            // to the section before.
            if (end == std::string_view::npos) continue;
            section = std::string(Trimmed(line.substr(1, end - 1)));
            scanned.push_back({SettingsLine::kSection, number, section, "", ""});
            continue;
        }
        // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c".
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        scanned.push_back({SettingsLine::kKey, number, section, std::string(Trimmed(line.substr(0, equals))),
                           std::string(Trimmed(line.substr(equals + 1)))});
    }
    return scanned;
}

std::string LowerCase(std::string_view name) {
    std::string lower(name);
    // tolower is defined for unsigned char values, so bytes above 0x7F are cast before the call.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}
