// The writing half of FileSystem: files and folders made, emptied and
// removed, below a folder held open or at a path the user named.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp1251.h"
#include "platform/file_mode.h"
#include "platform/fs.h"
#include "platform/native_path.h"
#include "platform/temp_file.h"

namespace ls {
namespace {

constexpr int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFileMode = 0666;
constexpr int kFolderPath = O_PATH | O_DIRECTORY | O_CLOEXEC;

WriteResult Failed(int error) {
  WriteResult r;
  r.error = errno = error;
  return r;
}

// The error numbers a refusal also leaves, for callers that look no further.
WriteResult Refused(Refusal why, Bytes where = {}) {
  const int error = why == Refusal::kLinkInPath   ? ELOOP
                    : why == Refusal::kNotRegular ? EINVAL
                    : why == Refusal::kSameFile   ? EBUSY
                                                  : EEXIST;
  WriteResult r = Failed(error);
  r.refusal = why;
  r.where = std::move(where);
  return r;
}

bool IsLinkAt(int dirfd, const std::string& name) {
  struct stat st;
  return ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

bool IsFolderAt(int dirfd, const std::string& name) {
  struct stat st;
  return ::fstatat(dirfd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The existing entry `name` of the folder dirfd (AT_FDCWD: a path), opened
// for writing and emptied: a regular file that may be written and is not
// the file being read. follow: a final link is followed (a path the user
// named); otherwise a symbolic link comes back as ELOOP and a file with
// other names as EMLINK, for the caller to replace. ENOENT when nothing is
// there.
WriteResult TruncateExisting(int dirfd, const std::string& name, bool follow,
                             const FileId* reading) {
  struct stat st;
  if (::fstatat(dirfd, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return Failed(errno);
  if (S_ISLNK(st.st_mode)) return Failed(ELOOP);
  if (S_ISDIR(st.st_mode)) return Failed(EACCES);  // as Windows refuses it
  if (!S_ISREG(st.st_mode)) return Refused(Refusal::kNotRegular);
  if (NoWriteBits(st.st_mode)) return Failed(EACCES);
  if (reading && FileId::Of(st) == *reading) return Refused(Refusal::kSameFile);
  // Below the output folder a file with other names (a hard link) is not
  // written through: those names may lie anywhere, the source among them.
  if (!follow && st.st_nlink > 1) return Failed(EMLINK);
  WriteResult r;
  const int nofollow = follow ? 0 : O_NOFOLLOW;
  r.file = FileHandle(
      ::openat(dirfd, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | nofollow));
  struct stat now;
  if (!r.file || ::fstat(r.file.Fd(), &now) != 0) return Failed(errno);
  // What is open now, should the name have changed since it was looked at.
  if (!S_ISREG(now.st_mode)) return Refused(Refusal::kNotRegular);
  if (reading && FileId::Of(now) == *reading) return Refused(Refusal::kSameFile);
  if (!follow && now.st_nlink > 1) return Failed(EMLINK);
  if (::ftruncate(r.file.Fd(), 0) != 0 || ::fcntl(r.file.Fd(), F_SETFL, 0) != 0)
    return Failed(errno);
  return r;
}

// The passes give target paths lower-cased whole, the folder as it was set:
// the same folder to a program that resolves names ignoring case.
bool StartsWith(BytesView path, BytesView folder) {
  if (path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i)
    if (cp1251::Upper(static_cast<unsigned char>(path[i])) !=
        cp1251::Upper(static_cast<unsigned char>(folder[i])))
      return false;
  return true;
}

}  // namespace

std::string FileSystem::Below::Join(size_t n) const {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out += '/';
    out += names[i];
  }
  return out;
}

int FileSystem::OpenBeneath(int root, const std::string& rel, int flags, mode_t mode) {
  if (use_openat2_) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    use_openat2_ = false;  // an older kernel: check every component here
  }
  FileHandle held;
  int dir = root;
  for (size_t i = 0;;) {
    const size_t j = rel.find('/', i);
    const std::string comp = rel.substr(i, j == std::string::npos ? j : j - i);
    if (comp == "." || comp == "..") return errno = EXDEV, -1;
    const bool last = j == std::string::npos;
    const int fd = last ? ::openat(dir, comp.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                        : ::openat(dir, comp.c_str(), kFolderPath | O_NOFOLLOW);
    // O_DIRECTORY meets a link with ENOTDIR: say what openat2 says.
    if (fd < 0 && errno == ENOTDIR && IsLinkAt(dir, comp)) errno = ELOOP;
    if (fd < 0 || last) return fd;
    held = FileHandle(fd);
    dir = fd;
    i = j + 1;
  }
}

FileSystem::Root* FileSystem::RootFor(BytesView within, bool create, int& error) {
  if (const auto it = roots_.find(within); it != roots_.end()) return &it->second;
  const Located l = Locate(within);
  std::string native = l.real;
  FileHandle fd(::open(native.c_str(), kFolderPath));
  // The missing part is the program's to make: one folder at a time, none
  // of them reached through a link.
  for (const Bytes& missing : l.missing) {
    if (!fd) break;
    if (!create) {
      fd = {};
      errno = ENOENT;
      break;
    }
    const std::string name = cp1251::ToUtf8(missing);
    if (::mkdirat(fd.Fd(), name.c_str(), 0777) == 0) names_.Made(native, name);
    else if (errno != EEXIST) fd = {};
    if (!fd) break;
    FileHandle next(::openat(fd.Fd(), name.c_str(), kFolderPath | O_NOFOLLOW));
    if (!next && errno == ENOTDIR && IsLinkAt(fd.Fd(), name)) errno = ELOOP;
    fd = std::move(next);
    native = native_path::Join(native, name);
  }
  if (!fd) {
    error = errno;
    return nullptr;
  }
  return &(roots_[Bytes(within)] = Root{std::move(fd), native});
}

void FileSystem::ResolveBelow(const Root& root, BytesView rel, bool is_folder, Below& b) {
  // A folder is kept whole, so that making a file's folder and then the
  // file look it up once.
  const size_t last = is_folder ? rel.size() : rel.rfind(kSep);
  const BytesView folder = rel.substr(0, last == BytesView::npos ? 0 : last);
  // Stage 1 makes a file's folder in the spelling the log shows and the
  // file in its own: two memos, so that neither pushes the other out.
  FolderMemo* memo = nullptr;
  for (FolderMemo& m : memos_)
    if (m.root == &root && m.changes == names_.Changes() && m.rel == folder) memo = &m;
  if (!memo) {
    memo = &memos_[next_memo_];
    next_memo_ = (next_memo_ + 1) % memos_.size();
    *memo = {};
    memo->root = &root;
    memo->rel = Bytes(folder);
    Below& m = memo->below;
    m.parent = root.native;
    for (size_t start = 0; start < folder.size();) {
      size_t end = folder.find(kSep, start);
      if (end == BytesView::npos) end = folder.size();
      const BytesView comp = folder.substr(start, end - start);
      if (!comp.empty() && !m.names.empty()) m.parent = native_path::Join(m.parent, m.names.back());
      ResolveNext(m, comp, end, memo->missing);
      start = end + 1;
    }
    memo->native = m.names.empty() ? root.native : native_path::Join(m.parent, m.names.back());
    memo->changes = names_.Changes();
  }
  b = memo->below;
  if (is_folder) return;
  bool missing = memo->missing;
  const BytesView name = rel.substr(last == BytesView::npos ? 0 : last + 1);
  if (name.empty()) return;
  if (!b.names.empty()) b.parent = memo->native;
  ResolveNext(b, name, rel.size(), missing);
}

void FileSystem::ResolveNext(Below& b, BytesView comp, size_t end, bool& missing) {
  if (comp.empty()) return;
  if (comp == "." || comp == "..") b.escapes = true;
  std::optional<std::string> hit;
  if (!missing) {
    bool ambiguous = false;
    hit = names_.Find(b.parent, comp, &ambiguous);
    if (ambiguous && b.ambiguous == SIZE_MAX) b.ambiguous = b.names.size();
    if (hit) ++b.existing;
    else missing = true;
  }
  b.names.push_back(hit ? std::move(*hit) : cp1251::ToUtf8(comp));
  b.ends.push_back(end);
}

void FileSystem::AddedFile(const std::string& folder, const std::string& name) {
  const uint64_t before = names_.Changes();
  names_.Added(folder, name);
  for (FolderMemo& m : memos_)
    if (m.changes == before && m.native == folder) m.changes = names_.Changes();
}

WriteResult FileSystem::ResolveBeneath(BytesView within, bool create, Beneath& t, bool is_folder) {
  if (!StartsWith(t.path, within)) return Failed(EXDEV);
  int error = 0;
  t.root = RootFor(within, create, error);
  if (!t.root) return Failed(error);
  ResolveBelow(*t.root, t.path.substr(within.size()), is_folder, t.below);
  if (t.below.escapes) return Failed(EXDEV);
  if (t.below.ambiguous != SIZE_MAX)
    return Refused(Refusal::kAmbiguous, t.Where(t.below.ambiguous));
  return {};
}

// The folder that holds the last of b's components, open below the root.
// error ELOOP when a link stands on the way.
FileHandle FileSystem::OpenParent(const Root& root, const Below& b, int& error) {
  const std::string rel = b.Join(b.names.size() - 1);
  FileHandle parent(rel.empty() ? ::dup(root.fd.Fd())
                                : OpenBeneath(root.fd.Fd(), rel, kFolderPath));
  if (!parent) error = errno;
  return parent;
}

size_t FileSystem::FirstLink(const Root& root, const Below& b, size_t n) {
  FileHandle held;
  int dir = root.fd.Fd();
  for (size_t i = 0; i < n; ++i) {
    if (IsLinkAt(dir, b.names[i])) return i;
    held = FileHandle(::openat(dir, b.names[i].c_str(), kFolderPath | O_NOFOLLOW));
    if (!held) return i;
    dir = held.Fd();
  }
  return n ? n - 1 : 0;
}

WriteResult FileSystem::CreateFolders(BytesView path, BytesView within) {
  if (within.empty()) return CreateFoldersUnconfined(path) ? WriteResult{} : Failed(errno);
  Beneath t{path, within.size(), below_};
  if (WriteResult refused = ResolveBeneath(within, /*create=*/true, t, /*is_folder=*/true);
      !refused)
    return refused;
  Root* root = t.root;
  const Below& b = t.below;
  // All there by the listings: a link among them shows when a file below
  // it is opened.
  if (b.existing == b.names.size()) return {};
  FileHandle held;
  int dir = root->fd.Fd();
  std::string native = root->native;
  for (size_t i = 0; i < b.names.size(); ++i) {
    const std::string& name = b.names[i];
    if (i >= b.existing) {
      if (::mkdirat(dir, name.c_str(), 0777) == 0) names_.Made(native, name);
      else if (errno != EEXIST) return Failed(errno);
    }
    FileHandle next(::openat(dir, name.c_str(), kFolderPath | O_NOFOLLOW));
    if (!next && errno == ENOTDIR && IsLinkAt(dir, name))
      return Refused(Refusal::kLinkInPath, t.Where(i));
    if (!next) return Failed(errno);
    held = std::move(next);
    dir = held.Fd();
    native = native_path::Join(native, name);
  }
  return {};
}

WriteResult FileSystem::Create(BytesView path, BytesView within, const FileId* reading) {
  if (within.empty()) return CreateUnconfined(path, reading);
  Beneath t{path, within.size(), below_};
  if (WriteResult refused = ResolveBeneath(within, /*create=*/false, t); !refused) return refused;
  Root* root = t.root;
  const Below& b = t.below;
  if (b.names.empty()) return Failed(EISDIR);
  const size_t n = b.names.size();
  if (b.existing + 1 < n) return Failed(ENOENT);  // its folder is missing
  const std::string& name = b.names.back();
  const std::string& folder = b.parent;
  const auto link_on_the_way = [&] {
    return Refused(Refusal::kLinkInPath, t.Where(FirstLink(*root, b, n - 1)));
  };

  // A name the listing lacks is new: made exclusively in one call.
  if (b.existing < n) {
    WriteResult r;
    r.file = FileHandle(OpenBeneath(root->fd.Fd(), b.Join(n), kNewFile, kFileMode));
    if (r.file) AddedFile(folder, name);
    if (r.file) return r;
    if (errno == ELOOP) return link_on_the_way();
    if (errno != EEXIST) return Failed(errno);
  }
  int error = 0;
  FileHandle parent = OpenParent(*root, b, error);
  if (!parent && error == ELOOP) return link_on_the_way();
  if (!parent) return Failed(error);
  WriteResult r = TruncateExisting(parent.Fd(), name, /*follow=*/false, reading);
  if (r.error == ELOOP || r.error == EMLINK) {
    // A link where the file goes: the link goes, what it points to stays.
    if (::unlinkat(parent.Fd(), name.c_str(), 0) != 0) return Failed(errno);
  } else if (r.error != ENOENT) {
    return r;
  }
  r = WriteResult{};
  r.file = FileHandle(::openat(parent.Fd(), name.c_str(), kNewFile, kFileMode));
  if (!r.file) return Failed(errno);
  AddedFile(folder, name);
  return r;
}

WriteResult FileSystem::CreateUnconfined(BytesView path, const FileId* reading) {
  if (path.empty()) return Failed(ENOENT);
  bool existed = false;
  const std::string p = Resolve(path, &existed);
  const auto [folder, name] = native_path::Split(p);
  // A name the fresh listing lacks is new: create it exclusively and skip
  // the check of an existing file; anything in the way falls back to it.
  if (!existed) {
    WriteResult r;
    r.file = FileHandle(::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
    if (r.file) names_.Added(folder, name);
    if (r.file || errno != EEXIST) return r.file ? std::move(r) : Failed(errno);
  }
  WriteResult r = TruncateExisting(AT_FDCWD, p, /*follow=*/true, reading);
  if (r.error != ENOENT) return r;
  r.file = FileHandle(::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
  if (!r.file) return Failed(errno);
  r.error = 0;
  names_.Added(folder, name);
  return r;
}

bool FileSystem::CreateFoldersUnconfined(BytesView path) {
  bool found = false;
  Resolve(path, &found);
  if (found) return true;  // every component is there already
  std::string out = !path.empty() && path[0] == kSep ? "/" : native_path::Current();
  bool failed = false;
  size_t start = 0;
  while (start < path.size() && !failed) {
    size_t end = path.find(kSep, start);
    if (end == BytesView::npos) end = path.size();
    const BytesView comp = path.substr(start, end - start);
    start = end + 1;
    if (comp.empty()) continue;
    const std::string dir = out;
    const bool dot = comp == "." || comp == "..";
    std::optional<std::string> hit = dot ? std::nullopt : names_.Find(dir, comp);
    out = native_path::Join(out, hit ? *hit : cp1251::ToUtf8(comp));
    if (dot || hit) continue;
    if (::mkdir(out.c_str(), 0777) == 0) names_.Made(dir, out.substr(out.rfind('/') + 1));
    else if (errno != EEXIST) failed = true;
  }
  struct stat st;
  if (failed || ::stat(out.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
  return S_ISDIR(st.st_mode);
}

void FileSystem::WriteFile(BytesView path, BytesView data, BytesView within) {
  WriteResult f = Create(path, within);
  if (!f.file) throw PlatformError::CannotCreate(path, f.error, f.refusal);
  if (!f.file.WriteAll(data) || !f.file.Close()) throw PlatformError::UnableToWrite(path, errno);
}

void FileSystem::WriteList(BytesView path, const BytesList& lines, BytesView within) {
  WriteResult f = Create(path, within);
  if (!f.file) throw PlatformError::CannotCreate(path, f.error, f.refusal);
  constexpr size_t kBlock = size_t{64} << 10;
  Bytes block;
  bool written = true;
  for (const Bytes& line : lines) {
    block += line;
    block += "\r\n";
    if (block.size() >= kBlock) {
      written = written && f.file.WriteAll(block);
      block.clear();
    }
  }
  if (!written || !f.file.WriteAll(block) || !f.file.Close())
    throw PlatformError::UnableToWrite(path, errno);
}

bool FileSystem::DeleteFile(BytesView path, BytesView within) {
  return RemoveBelow(path, within, /*folder=*/false);
}

bool FileSystem::RemoveDirectory(BytesView path, BytesView within) {
  return RemoveBelow(path, within, /*folder=*/true);
}

bool FileSystem::RemoveBelow(BytesView path, BytesView within, bool folder) {
  Beneath t{path, within.size(), below_};
  if (!ResolveBeneath(within, /*create=*/false, t)) return false;
  Root* root = t.root;
  const Below& b = t.below;
  if (b.names.empty() || b.existing < b.names.size()) return false;
  int error = 0;
  FileHandle parent = OpenParent(*root, b, error);
  if (!parent) return false;
  const std::string& name = b.names.back();
  struct stat st;
  if (::fstatat(parent.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link goes as a link, never what it points to; a link to a folder
  // counts as a folder, as Windows has it.
  const bool is_folder = S_ISLNK(st.st_mode) ? IsFolderAt(parent.Fd(), name) : S_ISDIR(st.st_mode);
  if (is_folder != folder) return false;
  if (!S_ISLNK(st.st_mode) && NoWriteBits(st.st_mode)) return false;
  const int how = folder && !S_ISLNK(st.st_mode) ? AT_REMOVEDIR : 0;
  if (::unlinkat(parent.Fd(), name.c_str(), how) != 0) return false;
  if (folder) folders_.clear();
  names_.Removed(native_path::Join(root->native, b.Join(b.names.size() - 1)), name);
  return true;
}

WriteResult FileSystem::OpenExistingBelow(BytesView path, BytesView within, int flags) {
  Beneath t{path, within.size(), below_};
  if (WriteResult refused = ResolveBeneath(within, /*create=*/false, t); !refused) return refused;
  Root* root = t.root;
  const Below& b = t.below;
  if (b.names.empty()) return Failed(EISDIR);
  const size_t n = b.names.size();
  if (b.existing < n) return Failed(ENOENT);
  WriteResult r;
  // Non-blocking, so that a FIFO put there since cannot hold the run.
  r.file = FileHandle(OpenBeneath(root->fd.Fd(), b.Join(n), flags | O_NONBLOCK | O_NOCTTY));
  if (!r.file && errno == ELOOP)
    return Refused(Refusal::kLinkInPath, t.Where(FirstLink(*root, b, n)));
  if (!r.file) return Failed(errno);
  struct stat st;
  if (::fstat(r.file.Fd(), &st) != 0) return Failed(errno);
  if (!S_ISREG(st.st_mode)) return Refused(Refusal::kNotRegular);
  if ((flags & O_ACCMODE) != O_RDONLY) {
    if (NoWriteBits(st.st_mode)) return Failed(EACCES);
    if (st.st_nlink > 1) return Failed(EMLINK);
  }
  if (::fcntl(r.file.Fd(), F_SETFL, 0) != 0) return Failed(errno);
  return r;
}

ReadableFile FileSystem::OpenReadableBelow(BytesView path, BytesView within) {
  WriteResult r = OpenExistingBelow(path, within, O_RDONLY);
  ReadableFile f;
  f.file = std::move(r.file);
  f.error = r.error;
  f.refusal = r.refusal;
  return f;
}

WriteResult FileSystem::OpenForUpdate(BytesView path, BytesView within) {
  return OpenExistingBelow(path, within, O_WRONLY);
}

void FileSystem::ReplaceFile(BytesView path, BytesView data) {
  const std::string target = Native(path);
  TempFile tmp(target);
  if (const int error = tmp.Replace(target, data, nullptr))
    throw PlatformError::CannotCreate(path, error);
  const auto [folder, name] = native_path::Split(target);
  names_.Added(folder, name);
}

}  // namespace ls
