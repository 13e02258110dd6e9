#pragma once
// The action log of lingsite-batch, kept out of memory: a run of 100,000
// pages logs some 50 MB. Its lines go, as they come, to an unnamed temporary
// file (in $TMPDIR, else /tmp; never visible, gone when the program ends),
// and the run's log file is copied from it. Where no such file can be made
// or written, the lines stay in memory.
#include <cstdint>

#include "platform/bytes.h"
#include "platform/file_handle.h"

namespace ls::batch {

class LogSpool {
 public:
  LogSpool();

  // The line and a CR LF after it, as a list file holds it.
  void Append(BytesView line);
  void Clear();
  // The whole text so far.
  Bytes Text();
  // The whole text so far, to an open file; false when a write fails.
  bool WriteTo(FileHandle& out);

 private:
  // Moves the lines held in memory to the file; false when there is no
  // file or it cannot be written (the lines then stay in memory).
  bool Spill();

  FileHandle file_;
  uint64_t spilled_ = 0;  // bytes in the file
  Bytes held_;            // lines not in the file yet
};

}  // namespace ls::batch
