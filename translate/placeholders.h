#pragma once
// The placeholders of a command sequence line: parts of the page's path and
// three folders of the machine.
#include "platform/bytes.h"

namespace ls {

// The line without the bytes of value 32 or less at either end.
Bytes TrimControls(BytesView line);

// Every occurrence of the placeholder replaced by the value, the scan going
// on after the text just inserted (so it always ends, whatever the value
// holds); the result trimmed. An empty line stays empty. The value is
// escaped for the argument splitting (AppendLiteral), so that a quoted
// placeholder is one argument holding the value, whatever quotes and
// backslashes a name has.
Bytes ReplaceString(BytesView line, BytesView placeholder, BytesView value);

// The file name (after the last separator), at most 255 characters, cut
// before its first dot.
Bytes NameBeforeFirstDot(BytesView path);

struct PlaceholderValues {
  Bytes file;                     // %t, and the source of %f %n %p %e
  Bytes current_dir;              // %o
  Bytes windows_dir = "/usr";     // %w
  Bytes system_dir = "/usr/bin";  // %s
};

// The sixteen placeholders applied in their order: %t %T %f %F %n %N %p %P
// %e %E %o %O %w %W %s %S. Values are not protected from the later ones.
Bytes ExpandPlaceholders(BytesView line, const PlaceholderValues& v);

}  // namespace ls
