#include "platform/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace ls {
namespace {

ReadableFile Failed(int error, Refusal refusal = Refusal::kNone) {
  ReadableFile r;
  r.error = error;
  r.refusal = refusal;
  errno = error;
  return r;
}

}  // namespace

ReadableFile OpenRegularAt(int dirfd, const std::string& name) {
  ReadableFile r;
  r.file = FileHandle(::openat(dirfd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!r.file || ::fstat(r.file.Fd(), &st) != 0) return Failed(errno);
  if (S_ISDIR(st.st_mode)) return Failed(EISDIR);
  if (!S_ISREG(st.st_mode)) return Failed(EINVAL, Refusal::kNotRegular);
  // O_NONBLOCK stays: it does nothing to a regular file, and clearing it
  // would cost a system call for every file read.
  r.id = FileId::Of(st);
  r.size = static_cast<uint64_t>(st.st_size);
  return r;
}

}  // namespace ls
