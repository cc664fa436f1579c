#include "platform/program_caption_win.h"

#include "platform/start_program_win.h"
#include "platform/text.h"
#include "support/program_name.h"

std::string ProgramCaption() {
    // Split as UTF-8, never as ANSI bytes, where a backslash byte can be
    // the second half of a character.
    return AnsiFromWide(WideFromUtf8(ProgramNameOf(Utf8FromWide(OwnExecutablePath())).c_str()));
}
