#pragma once
// Splitting a command line into arguments the way a program built with
// Microsoft's current C runtime splits its own, so that sequence files keep
// their meaning when no shell is involved.
#include "platform/bytes.h"

namespace ls {

// Blanks and tabs separate arguments. Double quotes group; inside a quoted
// part two double quotes give one literal quote and the part goes on; an
// unclosed quote runs to the end. Backslashes are literal except before a
// double quote: 2n of them give n and the quote opens or closes a quoted
// part, 2n+1 give n and a literal quote. The program name (the first
// argument) takes quotes but no backslash escapes. Bytes are not converted.
BytesList SplitCommandLine(BytesView line);

}  // namespace ls
