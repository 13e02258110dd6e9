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

// Appends `value` to the line so that splitting the line gives the value's
// characters as they are, `rest` being the text that will follow it. A
// double quote becomes \", and every backslash that comes to stand before a
// double quote (through the value, or through `rest` after its own
// backslashes) is doubled, those already ending the line included. Blanks
// still separate arguments. In the program name, which takes no escapes, the
// value is appended unchanged.
void AppendLiteral(Bytes& line, BytesView value, BytesView rest);

}  // namespace ls
