/*
 * Wraps the POSIX calls on one descriptor, with -1 standing for none. Ownership moves through
 * Release, which leaves the old handle nothing to close. ReadFull and the write loops hide short
 * transfers and interrupted calls, while Read may return fewer bytes than asked.
 */
#include "platform/file_handle.h"

#include <sys/stat.h>

#include <unistd.h>
#include <cerrno>

namespace ls {

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
  // Without this test a self-move would close the descriptor and then take over -1.
  if (this != &o) {
    Close();
    fd_ = o.Release();
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

int FileHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  const int rc = ::close(fd_);
  // Forgotten even after a failed close: Linux frees the number anyway, and closing it again could
  // hit a file opened since.
  fd_ = -1;
  return rc == 0;
}

ssize_t FileHandle::Read(void* buf, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t FileHandle::ReadFull(void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = Read(static_cast<char*>(buf) + done, n - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

std::optional<size_t> FileHandle::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<size_t>(st.st_size);
}

std::optional<std::string> FileHandle::ReadToEnd(size_t limit) {
  std::string data;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = Read(buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    // Subtracting keeps the test from overflowing when limit is SIZE_MAX, and data never grows
    // past limit. With limit 100000 and 65536 bytes held, a read of 34464 passes and 34465 fails.
    if (static_cast<size_t>(n) > limit - data.size()) {
      errno = EFBIG;
      return std::nullopt;
    }
    data.append(buf, static_cast<size_t>(n));
  }
}

bool FileHandle::WriteAt(uint64_t offset, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // After a short write the view and the offset advance together, so the next call starts at the
    // first unwritten byte.
    data.remove_prefix(static_cast<size_t>(put));
    offset += static_cast<uint64_t>(put);
  }
  return true;
}

bool FileHandle::WriteAll(std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd_, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

}  // namespace ls
