/*
 * Lists an open folder and opens listed entries relative to it. List reads the raw entries,
 * Describe settles their kind and attributes, and Sort puts them in a fixed order. OpenChild then
 * joins an entry's native name to the descriptor, so the Folder must still be open when its
 * entries are opened.
 */
#include "platform/folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/cp1251.h"
#include "platform/fs.h"

namespace ls {
namespace {

// The kind and attributes from the listing where it tells them; links and
// unknown types are looked at.
void Describe(int dirfd, const dirent& e, DirEntry& out) {
  const uint32_t hidden = out.name.size() > 1 && out.name[0] == '.' ? attr::kHidden : 0;
  switch (e.d_type) {
    case DT_DIR:
      out.kind = EntryKind::kFolder;
      out.attributes = attr::kDirectory | hidden;
      return;
    case DT_REG:
      out.kind = EntryKind::kFile;
      out.attributes = attr::kArchive | hidden;
      return;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      out.kind = EntryKind::kSpecial;
      out.attributes = attr::kArchive | hidden;
      return;
    default:
      // Gone since it was listed: an unreadable entry counts as a file.
      if (!DescribeAt(dirfd, e.d_name, out.name, out)) out.attributes = attr::kArchive | hidden;
  }
}

// Orders the entries from index first on and leaves those before it in place.
void Sort(std::vector<DirEntry>& out, size_t first) {
  // Sort once on precomputed keys: folding per comparison would allocate.
  std::vector<std::pair<Bytes, size_t>> keys;
  keys.reserve(out.size() - first);
  for (size_t k = first; k < out.size(); ++k) keys.emplace_back(cp1251::Upper(out[k].name), k);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    // Names that differ only in case share a key; the on-disk name then decides, so the order does
    // not depend on readdir.
    return out[a.second].native < out[b.second].native;
  });
  std::vector<DirEntry> sorted(
      std::make_move_iterator(out.begin()),
      std::make_move_iterator(out.begin() + static_cast<std::ptrdiff_t>(first)));
  sorted.reserve(out.size());
  // The comparison above reads out, so entries are moved only once the keys are in order.
  for (auto& k : keys) sorted.push_back(std::move(out[k.second]));
  out = std::move(sorted);
}

}  // namespace

Folder Folder::Open(const std::string& native) {
  DIR* d = ::opendir(native.c_str());
  return d ? Folder(d) : Folder();
}

bool Folder::List(std::vector<DirEntry>& out) {
  out.clear();
  if (!dir_) return false;
  if (listed_) ::rewinddir(dir_.get());
  listed_ = true;
  const int fd = Fd();
  for (const char* dot : {".", ".."}) {
    DirEntry e{dot, 0, true, dot};
    DescribeAt(fd, dot, dot, e);
    out.push_back(std::move(e));
  }
  const size_t first = out.size();
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* e = ::readdir(dir_.get());
    if (!e && errno != 0) return false;
    if (!e) break;
    const std::string native = e->d_name;
    if (native == "." || native == "..") continue;
    auto bytes = cp1251::FromUtf8(native);
    // A name without a Windows-1251 form is listed in its lossy form; native keeps the real one
    // for opening.
    DirEntry entry{bytes ? *bytes : FromNativeLossy(native), 0, bytes.has_value(), native};
    Describe(fd, *e, entry);
    out.push_back(std::move(entry));
  }
  Sort(out, first);
  return true;
}

Folder Folder::OpenChild(const DirEntry& e) const {
  if (!dir_) return {};
  const int fd = ::openat(Fd(), e.native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  DIR* d = ::fdopendir(fd);
  if (!d) {
    // close may change errno, and the caller needs the one fdopendir left. On success the DIR owns
    // fd, and closedir closes it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return {};
  }
  return Folder(d);
}

}  // namespace ls
