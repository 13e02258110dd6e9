#pragma once
// A new file beside the one it will replace, renamed over it once written:
// the name then holds either the old content or the whole new one, and a
// link standing at the name is replaced, never written through.
#include <sys/stat.h>

#include <string>

#include "platform/bytes.h"
#include "platform/file_handle.h"

namespace ls {

class TempFile {
 public:
  // target: the on-disk path of the file to replace.
  explicit TempFile(const std::string& target);
  // Removes the new file unless it was renamed over the target.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Writes the content with the old file's permissions (when given), then
  // moves it into place; 0, or the system's error number.
  int Replace(const std::string& target, BytesView content, const struct stat* old);

 private:
  std::string name_;
  FileHandle fd_;
  int error_ = 0;  // why no file could be made
};

}  // namespace ls
