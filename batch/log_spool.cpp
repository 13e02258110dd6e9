/*
 * Collects log lines in memory and moves them in blocks to an unnamed file. The log is the first
 * spilled_ bytes of that file followed by held_; both readers spill first, then add whatever could
 * not be moved. spilled_ grows only after a whole write, so the bytes of a failed one are not
 * read.
 */
#include "batch/log_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace ls::batch {
namespace {

constexpr size_t kHeld = size_t{1} << 16;  // lines held before they go to the file

int OpenUnnamed() {
  const char* dir = std::getenv("TMPDIR");
  const std::string folder = dir && *dir ? dir : "/tmp";
  // O_TMPFILE takes a folder, not a file name; O_EXCL bars linking the file to a name later, and
  // O_CLOEXEC keeps it from child programs.
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
}

}  // namespace

LogSpool::LogSpool() : file_(OpenUnnamed()) {}

void LogSpool::Append(BytesView line) {
  held_.append(line).append("\r\n");
  if (held_.size() >= kHeld) Spill();
}

void LogSpool::Clear() {
  held_.clear();
  if (file_ && ::ftruncate(file_.Fd(), 0) != 0) file_.Close();  // memory from now on
  spilled_ = 0;
}

bool LogSpool::Spill() {
  if (!file_ || held_.empty()) return file_.IsOpen();
  if (::lseek(file_.Fd(), static_cast<off_t>(spilled_), SEEK_SET) < 0 || !file_.WriteAll(held_))
    return false;  // the lines stay held; a later spill writes them again in place
  spilled_ += held_.size();
  held_.clear();
  return true;
}

Bytes LogSpool::Text() {
  Spill();
  Bytes text(spilled_, '\0');
  if (spilled_ > 0 &&
      ::pread(file_.Fd(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    text.clear();
  return text + held_;
}

bool LogSpool::WriteTo(FileHandle& out) {
  Spill();
  uint64_t done = 0;
  loff_t from = 0;
  while (done < spilled_) {
    // The null offset writes at out's own position and advances it, so the loop below resumes
    // where this one stops. With 100,000 bytes and none copied here, full reads take 65,536, then
    // 34,464.
    const ssize_t n = ::copy_file_range(file_.Fd(), &from, out.Fd(), nullptr, spilled_ - done, 0);
    if (n <= 0) break;  // not between these file systems: copied below
    done += static_cast<uint64_t>(n);
  }
  std::unique_ptr<char[]> buf(new char[kHeld]);
  while (done < spilled_) {
    const ssize_t n = ::pread(file_.Fd(), buf.get(), kHeld, static_cast<off_t>(done));
    if (n <= 0 || !out.WriteAll({buf.get(), static_cast<size_t>(n)})) return false;
    done += static_cast<uint64_t>(n);
  }
  return out.WriteAll(held_);
}

}  // namespace ls::batch
