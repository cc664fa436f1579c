#pragma once
// pack's side of the console: arguments and output are UTF-8 on every
// system. On Windows the arguments come from the wide command line (so
// paths in any script arrive whole) and the console is switched to UTF-8
// output while pack runs.
#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    unsigned savedCodePage_ = 0;
};
