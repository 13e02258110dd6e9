#pragma once
// Opening a file to read it. Only regular files (and links to them) are
// read: a FIFO would block the run, a device could feed it without end. The
// open itself never blocks, whatever stands at the name.
#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/file_handle.h"
#include "platform/file_id.h"

namespace ls {

struct ReadableFile {
  FileHandle file;
  FileId id;                         // what was opened, for telling it from a target
  uint64_t size = 0;                 // its size when it was opened
  int error = 0;                     // errno when it did not open
  Refusal refusal = Refusal::kNone;  // kNotRegular for anything but a regular file
  explicit operator bool() const { return file.IsOpen(); }
};

// The entry `name` (UTF-8) of the folder open as dirfd (AT_FDCWD: a path),
// a final link followed. A folder gives EISDIR, anything else that is not a
// regular file the refusal.
ReadableFile OpenRegularAt(int dirfd, const std::string& name);

}  // namespace ls
