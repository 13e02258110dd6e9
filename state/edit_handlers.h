#pragma once
// What the main window's edits do when their text changes.
#include "platform/bytes.h"

namespace ls {

// A folder field's text as its change handler leaves it: a separator
// appended when the text is not empty and does not end in one, then
// lower-cased (code-page-aware). An empty text stays empty.
Bytes NormaliseFolder(BytesView text);

// A folder field's change: dir becomes NormaliseFolder(text), and typed the
// text as given (with the separator appended), which keeps the user's
// spelling for telling apart names that differ only in letter case. A text
// that is only that spelling lower-cased (the handler's own replacement, the
// checks of a run setting the field again) leaves typed as it was.
void ChangeFolderField(BytesView text, Bytes& dir, Bytes& typed);
// The spelling to resolve a folder field's dir by: typed when it is the
// same text ignoring case, else dir itself.
const Bytes& FolderSpelling(const Bytes& dir, const Bytes& typed);

}  // namespace ls
