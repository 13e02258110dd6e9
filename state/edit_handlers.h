#pragma once
// What the main window's edits do when their text changes.
#include "platform/bytes.h"

namespace ls {

// A folder field's text as its change handler leaves it: a separator
// appended when the text is not empty and does not end in one, then
// lower-cased (code-page-aware). An empty text stays empty.
Bytes NormaliseFolder(BytesView text);

}  // namespace ls
