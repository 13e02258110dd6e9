/*
 * Derives a folder field's two forms from its text: a lower-cased one to compare and store, and
 * one keeping the user's spelling.
 */
#include "state/edit_handlers.h"

#include "platform/cp1251.h"
#include "platform/fs.h"

namespace ls {

namespace {

Bytes WithSeparator(BytesView text) {
  Bytes out(text);
  // An empty text must not become a lone separator, which would name the root folder.
  if (!out.empty() && out.back() != kSep) out += kSep;
  return out;
}

}  // namespace

Bytes NormaliseFolder(BytesView text) { return cp1251::Lower(WithSeparator(text)); }

const Bytes& FolderSpelling(const Bytes& dir, const Bytes& typed) {
  return NormaliseFolder(typed) == dir ? typed : dir;
}

FolderField TakeFolder(BytesView text) { return {NormaliseFolder(text), WithSeparator(text)}; }

void ChangeFolderField(BytesView text, FolderField& field) {
  field.dir = NormaliseFolder(text);
  // With typed "/Site/", the text "/site/" leaves it alone, while "/other" makes it "/other/".
  if (NormaliseFolder(field.typed) != field.dir) field.typed = WithSeparator(text);
}

}  // namespace ls
