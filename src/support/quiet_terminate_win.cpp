// An exception that escapes everything ends the program without the C++
// runtime's report. The runtime's own handler prints the exception's type,
// demangled, to a console this GUI program does not have, and then aborts;
// its demangler alone was 45 KiB of the executable. This definition of the
// handler comes first in the link (it is part of the program, not of a
// library), so the runtime's, and with it the demangler, stays out.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
