#pragma once
// Cutting the argument text of a page function call.
#include <string>
#include <vector>

// The pieces between commas, with strtok rules: runs of commas separate
// like one, no piece is empty, a null text has none. Pieces after the
// first `limit` are ignored.
std::vector<std::string> SplitScriptArguments(const char* text, size_t limit = 8);
