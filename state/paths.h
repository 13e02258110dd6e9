#pragma once
// Path helpers shared by the passes. Paths are Windows-1251 byte strings
// with '/' as the separator.
#include "platform/bytes.h"
#include "state/run_request.h"

namespace ls {

// The last component of a path (after its last separator).
BytesView FileNameOf(BytesView path);
// Everything up to and including the last separator; empty without one.
BytesView FolderOf(BytesView path);
// The extension: the last component from its last dot on, dot included;
// empty when the last component has no dot. "." and ".." give ".".
BytesView ExtensionOf(BytesView path);
bool IsDotEntry(BytesView path);  // a folder's own "." or ".." entry

// DestDir followed by the path after its first SourceDir.size() bytes.
Bytes MapToDest(const RunRequest& req, BytesView path);
// The name with the suffix inserted before its extension (or appended when
// the last component has no dot).
Bytes InsertSuffix(BytesView name, BytesView suffix);
// True when the path's extension is "." + one of the lines, ignoring case.
bool IsHypertextPath(BytesView path, const BytesList& extensions);
// A suffix is part of one name: no separator, no "..", no NUL or other
// control byte, which would put variants elsewhere or make names no one
// can type.
bool IsPlainSuffix(BytesView suffix);

}  // namespace ls
