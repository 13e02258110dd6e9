/*
 * Splits and rebuilds paths as byte strings, without looking at the disk. The first three helpers
 * return views into their argument, so the caller's bytes must outlive them.
 */
#include "state/paths.h"

#include "platform/cp1251.h"
#include "platform/fs.h"

namespace ls {

BytesView FileNameOf(BytesView path) {
  const auto k = path.rfind(kSep);
  return k == BytesView::npos ? path : path.substr(k + 1);
}

BytesView FolderOf(BytesView path) {
  const auto k = path.rfind(kSep);
  return k == BytesView::npos ? BytesView() : path.substr(0, k + 1);
}

BytesView ExtensionOf(BytesView path) {
  const BytesView name = FileNameOf(path);
  const auto k = name.rfind('.');
  // A name with only a leading dot is all extension: ".abc" gives ".abc", and InsertSuffix then
  // puts the suffix in front of it.
  return k == BytesView::npos ? BytesView() : name.substr(k);
}

bool IsDotEntry(BytesView path) {
  // Only a folder's own entries: on Windows no other name ends in a dot, but
  // here "notes." is an ordinary file that must be copied.
  const BytesView name = FileNameOf(path);
  return name == "." || name == "..";
}

Bytes MapToDest(const RunRequest& req, BytesView path) {
  const size_t n = req.SourceDir.size();
  // The prefix is dropped by length and not compared, so the path must lie under SourceDir. From
  // "/src/" to "/out/", "/src/a/b.htm" becomes "/out/a/b.htm".
  return req.DestDir + Bytes(path.size() > n ? path.substr(n) : BytesView());
}

Bytes InsertSuffix(BytesView name, BytesView suffix) {
  const BytesView ext = ExtensionOf(name);
  Bytes out(name.substr(0, name.size() - ext.size()));
  out += suffix;
  out += ext;
  return out;
}

bool IsPlainSuffix(BytesView suffix) {
  if (suffix.find("..") != BytesView::npos) return false;
  // Unsigned, or Cyrillic bytes could count as negative and fail the control-byte test.
  for (const unsigned char c : suffix)
    if (c == kSep || c < 0x20 || c == 0x7F) return false;
  return true;
}

bool IsHypertextPath(BytesView path, const BytesList& extensions) {
  const Bytes ext = cp1251::Upper(ExtensionOf(path));
  // Empty lines are skipped, or a name ending in a bare dot would match one.
  for (const Bytes& line : extensions)
    if (!line.empty() && ext.size() == line.size() + 1 && ext[0] == '.' &&
        cp1251::Upper(line) == BytesView(ext).substr(1))
      return true;
  return false;
}

}  // namespace ls
