#include "platform/reread_file.h"

#include <time.h>

namespace ls {
namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool Same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode &&
         a.st_size == b.st_size && Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) &&
         Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

}  // namespace

const Bytes& RereadFile::Read(FileSystem& fs) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct stat st;
  const bool stated = ::stat(fs.Native(path_).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (kept_ && stated && Same(st, stat_)) return text_;
  kept_ = false;
  text_ = fs.ReadFile(path_);
  // Described by what the name held before the read: an edit between the
  // two shows as a change next time, and the file is read again.
  const int64_t before = Nanoseconds(now) - settled_.count();
  kept_ = stated && Nanoseconds(st.st_mtim) < before && Nanoseconds(st.st_ctim) < before;
  stat_ = st;
  return text_;
}

}  // namespace ls
