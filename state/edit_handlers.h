#pragma once
// What the main window's folder fields do when their text changes.
#include "platform/bytes.h"

namespace ls {

// A folder field's text as its change handler leaves it: a separator
// appended when the text is not empty and does not end in one, then
// lower-cased (code-page-aware). An empty text stays empty.
Bytes NormaliseFolder(BytesView text);

// A folder as a field holds it: dir, NormaliseFolder of the text (what the
// field shows and the settings store), and typed, the text as the user
// spelt it (with the separator appended), which tells apart names that
// differ only in letter case.
struct FolderField {
  Bytes dir;
  Bytes typed;
};

// A field given a text afresh.
FolderField TakeFolder(BytesView text);
// A field's change: dir follows the text, and typed too, unless the text is
// only that spelling lower-cased (the handler's own replacement, the run
// showing the folder again), which leaves typed as it was.
void ChangeFolderField(BytesView text, FolderField& field);
// The spelling to resolve a folder field's dir by: typed when it is the
// same text ignoring case, else dir itself.
const Bytes& FolderSpelling(const Bytes& dir, const Bytes& typed);

}  // namespace ls
