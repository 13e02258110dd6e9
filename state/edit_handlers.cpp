#include "state/edit_handlers.h"

#include "platform/cp1251.h"
#include "platform/fs.h"

namespace ls {

Bytes NormaliseFolder(BytesView text) {
  Bytes out(text);
  if (!out.empty() && out.back() != kSep) out += kSep;
  return cp1251::Lower(out);
}

}  // namespace ls
