#pragma once
// What a file is, rather than what it is called: its device and inode. Two
// paths, or a path and an open file, name the same file when these agree.
#include <sys/stat.h>

namespace ls {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;

  static FileId Of(const struct stat& st) { return {st.st_dev, st.st_ino}; }
  friend bool operator==(const FileId&, const FileId&) = default;
};

}  // namespace ls
