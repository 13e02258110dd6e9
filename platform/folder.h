#pragma once
// An open folder: its listing, and the entries it listed opened by name
// relative to it. A walk holds one per level, so that every pass acts on
// exactly the entry it was given and never on another one that a link
// swapped in on the way would lead to.
#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dir_entry.h"
#include "platform/readable_file.h"

namespace ls {

class Folder {
 public:
  Folder() = default;
  // The folder at an on-disk path, links on the way followed: a folder the
  // user named. Not open when it cannot be opened (errno tells why).
  static Folder Open(const std::string& native);

  bool IsOpen() const { return dir_ != nullptr; }
  explicit operator bool() const { return IsOpen(); }
  int Fd() const { return ::dirfd(dir_.get()); }

  // Entries: "." and ".." first, then by upper-cased name, then by on-disk
  // name. Their attributes hold the directory, reparse-point and hidden bits,
  // and their kinds come from the listing itself wherever it tells them, so
  // a walk costs no stat per plain file or folder. False when the folder
  // cannot be read (errno tells why).
  bool List(std::vector<DirEntry>& out);

  // A listed entry opened as a folder of its own: a real folder only, never
  // through a link (errno ENOTDIR).
  Folder OpenChild(const DirEntry& e) const;
  // A listed entry opened for reading (see OpenRegularAt).
  ReadableFile OpenRead(const DirEntry& e) const { return OpenRegularAt(Fd(), e.native); }

 private:
  explicit Folder(DIR* d) : dir_(d, ::closedir) {}
  std::unique_ptr<DIR, int (*)(DIR*)> dir_{nullptr, ::closedir};
  bool listed_ = false;
};

}  // namespace ls
