#pragma once
// A small file read again for every use, so that an edit made meanwhile
// takes effect, without reading it when it cannot have changed: one stat of
// the name instead of an open, a stat, a read and a close. An edit shows as
// another inode (an editor that writes a new file and renames it over the
// old one), another size or another change or modification time. A time
// alone cannot tell two edits within the file system's clock tick apart, so
// the bytes are trusted only once the file's times lie well before the
// moment they were read: an edit after that moment gets a later time.
#include <sys/stat.h>

#include <chrono>

#include "platform/bytes.h"
#include "platform/fs.h"

namespace ls {

class RereadFile {
 public:
  // How long before a read the file's times must lie for its bytes to be
  // kept: more than the coarsest time stamp a file system gives (2 s).
  static constexpr std::chrono::nanoseconds kSettled = std::chrono::seconds(3);

  explicit RereadFile(Bytes path, std::chrono::nanoseconds settled = kSettled)
      : path_(std::move(path)), settled_(settled) {}

  // The file's bytes as they are now (FileSystem::ReadFile, which raises
  // the platform exception).
  const Bytes& Read(FileSystem& fs);

 private:
  Bytes path_;
  std::chrono::nanoseconds settled_;
  bool kept_ = false;  // text_ holds the bytes of the file as stat_ describes it
  struct stat stat_ {};
  Bytes text_;
};

}  // namespace ls
