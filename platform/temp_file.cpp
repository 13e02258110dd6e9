#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ls {

TempFile::TempFile(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = target.substr(dir.size());
  // Each call removes its file before it returns: a name is taken only by
  // a file left behind by an earlier process of the same number.
  for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
    name_ = dir + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) +
            ".tmp";
    fd_ = FileHandle(::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd_ && errno != EEXIST) break;
  }
  if (!fd_) {
    error_ = errno;
    name_.clear();
  }
}

TempFile::~TempFile() {
  if (!name_.empty()) ::unlink(name_.c_str());
}

int TempFile::Replace(const std::string& target, BytesView content, const struct stat* old) {
  if (!fd_) return error_;
  if (old && ::fchmod(fd_.Fd(), old->st_mode & 07777) != 0) return errno;
  if (!fd_.WriteAll(content) || ::fsync(fd_.Fd()) != 0 || !fd_.Close()) return errno;
  if (::rename(name_.c_str(), target.c_str()) != 0) return errno;
  name_.clear();
  return 0;
}

}  // namespace ls
