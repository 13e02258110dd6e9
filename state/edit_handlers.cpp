#include "state/edit_handlers.h"

#include "platform/cp1251.h"
#include "platform/fs.h"

namespace ls {

namespace {

Bytes WithSeparator(BytesView text) {
  Bytes out(text);
  if (!out.empty() && out.back() != kSep) out += kSep;
  return out;
}

}  // namespace

Bytes NormaliseFolder(BytesView text) { return cp1251::Lower(WithSeparator(text)); }

const Bytes& FolderSpelling(const Bytes& dir, const Bytes& typed) {
  return NormaliseFolder(typed) == dir ? typed : dir;
}

void ChangeFolderField(BytesView text, Bytes& dir, Bytes& typed) {
  dir = NormaliseFolder(text);
  if (NormaliseFolder(typed) != dir) typed = WithSeparator(text);
}

}  // namespace ls
