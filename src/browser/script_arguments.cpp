/*
 * Cuts a text such as "a,,b" into "a" and "b" in one pass, taking the closing zero as a last comma
 * so the final piece is kept.
 */
#include "browser/script_arguments.h"

std::vector<std::string> SplitScriptArguments(const char* text, size_t limit) {
    std::vector<std::string> pieces;
    if (!text) return pieces;
    std::string current;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!current.empty()) {
                if (pieces.size() == limit) break;
                pieces.push_back(current);
                current.clear();
            }
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    return pieces;
}
