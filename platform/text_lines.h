#pragma once
// Text files and list files as the program reads and writes them.
#include "platform/bytes.h"

namespace ls {

// Lines split at CR LF, a lone CR or a lone LF; a zero byte ends the text; a
// last line without a break counts; an empty text has no lines.
BytesList SplitLines(BytesView text);

// A list file: every entry followed by CR LF, nothing before or after.
Bytes JoinList(const BytesList& lines);

// The text of a multi-line edit holding these lines (CR LF between lines).
Bytes MultiLineText(const BytesList& lines);

}  // namespace ls
