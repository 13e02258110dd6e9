#pragma once
// Move-only owner of an open file descriptor, closed on destruction.
#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ls {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& o) noexcept : fd_(o.Release()) {}
  FileHandle& operator=(FileHandle&& o) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }
  int Fd() const { return fd_; }
  int Release();
  // Closes now; false when the close reported an error (a late write failure).
  bool Close();

  // Reads up to n bytes, retrying interrupted calls; -1 on error, 0 at the end.
  ssize_t Read(void* buf, size_t n);
  // The size of the open file; nothing when it cannot be told.
  std::optional<size_t> Size() const;
  // Reads until n bytes or the end; the count read, or -1 on error.
  ssize_t ReadFull(void* buf, size_t n);
  // Everything from here to the end; nothing on a read error (errno tells
  // which) or when there is more than `limit` bytes (errno EFBIG).
  std::optional<std::string> ReadToEnd(size_t limit = SIZE_MAX);
  // Writes all of data; false on error.
  bool WriteAll(std::string_view data);
  // Writes all of data at the offset, the file position unchanged; false on
  // error.
  bool WriteAt(uint64_t offset, std::string_view data);

 private:
  int fd_ = -1;
};

}  // namespace ls
