#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "platform/cp1251.h"
#include "platform/error.h"
#include "platform/file_mode.h"

namespace ls {
namespace {

// Calls fn with every non-empty component of a program path.
template <typename Fn>
void ForEachComponent(BytesView path, Fn fn) {
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find(kSep, i);
    if (j == BytesView::npos) j = path.size();
    if (j > i) fn(path.substr(i, j - i));
    i = j + 1;
  }
}

void Append(std::string& native, const std::string& name) {
  if (native.back() != '/') native += '/';
  native += name;
}

// Splits a native path into its folder and last name.
std::pair<std::string, std::string> SplitNative(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const auto k = s.rfind('/');
  if (k == std::string::npos) return {".", s};
  return {k == 0 ? "/" : s.substr(0, k), s.substr(k + 1)};
}

BytesView LastName(BytesView path) {
  while (path.size() > 1 && path.back() == kSep) path.remove_suffix(1);
  const auto k = path.rfind(kSep);
  return k == BytesView::npos ? path : path.substr(k + 1);
}

std::string CurrentNative() {
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  return cwd ? std::string(cwd.get()) : std::string(".");
}

bool IsFolderNative(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies with the kernel's in-place copy where it can; false on an error
// that the plain loop cannot recover either.
enum class Copied { kDone, kUnsupported, kFailed };
Copied KernelCopy(int in, int out) {
  bool any = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    if (n == 0) return Copied::kDone;
    if (n > 0) {
      any = true;
      continue;
    }
    if (errno == EINTR) continue;
    const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                             errno == EOPNOTSUPP || errno == EBADF;
    return !any && unsupported ? Copied::kUnsupported : Copied::kFailed;
  }
}

bool StreamCopy(FileHandle& in, FileHandle& out) {
  std::unique_ptr<char[]> buf(new char[1 << 17]);
  for (;;) {
    const ssize_t n = in.Read(buf.get(), 1 << 17);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!out.WriteAll({buf.get(), static_cast<size_t>(n)})) return false;
  }
}

}  // namespace

std::string FileSystem::Resolve(BytesView path, bool* found) {
  // Relative paths start from the current folder, which the folder chooser
  // changes: the listings are keyed by absolute folder.
  if (path.empty() || path[0] != kSep) return ResolveFrom(CurrentNative(), path, found);
  // Every file of a folder shares its folder part: resolve that once.
  const size_t cut = path.find_last_of(kSep, path.size() - 2);
  const BytesView folder = path.substr(0, cut + 1), rest = path.substr(cut + 1);
  if (folder.size() == path.size()) return ResolveFrom("/", path, found);
  auto it = folders_.find(folder);
  if (it == folders_.end()) {
    bool folder_found = false;
    std::string native = ResolveFrom("/", folder, &folder_found);
    if (!folder_found) return ResolveFrom("/", path, found);
    native.pop_back();  // keyed without the separator, as the listings are
    it = folders_.emplace(Bytes(folder), native.empty() ? "/" : native).first;
  }
  return ResolveFrom(it->second, rest, found);
}

std::string FileSystem::ResolveFrom(std::string out, BytesView path, bool* found) {
  bool missing = false;
  ForEachComponent(path, [&](BytesView comp) {
    std::string name;
    if (!missing && comp != "." && comp != "..") {
      if (auto hit = names_.Find(out, comp)) name = std::move(*hit);
      else missing = true;
    }
    Append(out, name.empty() ? cp1251::ToUtf8(comp) : name);
  });
  if (!path.empty() && path.back() == kSep && out.back() != '/') out += '/';
  if (found) *found = !missing;
  return out;
}

std::optional<std::string> FileSystem::FindExisting(BytesView path, bool* ambiguous) {
  *ambiguous = false;
  std::string out = !path.empty() && path[0] == kSep ? "/" : CurrentNative();
  bool missing = false;
  ForEachComponent(path, [&](BytesView comp) {
    if (missing) return;
    std::optional<std::string> hit;
    if (comp == "." || comp == "..") hit = std::string(comp);
    else hit = names_.Find(out, comp, ambiguous);
    if (hit) Append(out, *hit);
    else missing = true;
  });
  struct stat st;
  if (missing || ::lstat(out.c_str(), &st) != 0) return std::nullopt;
  return out;
}

uint32_t FileSystem::Attributes(BytesView path) {
  DirEntry e;
  if (path.empty() || !DescribeAt(AT_FDCWD, Native(path).c_str(), LastName(path), e))
    return attr::kInvalid;
  return e.attributes;
}

bool FileSystem::FileExists(BytesView path) {
  struct stat st;
  return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::List(BytesView folder, std::vector<DirEntry>& out) {
  out.clear();
  Folder dir = OpenFolder(folder);
  return dir && dir.List(out);
}

bool FileSystem::CreateFolders(BytesView path) {
  bool found = false;
  Resolve(path, &found);
  if (found) return true;  // every component is there already
  std::string out = !path.empty() && path[0] == kSep ? "/" : CurrentNative();
  bool failed = false;
  ForEachComponent(path, [&](BytesView comp) {
    const std::string dir = out;
    const bool dot = comp == "." || comp == "..";
    std::optional<std::string> hit = dot ? std::nullopt : names_.Find(dir, comp);
    Append(out, hit ? *hit : cp1251::ToUtf8(comp));
    if (dot || hit || failed) return;
    if (::mkdir(out.c_str(), 0777) == 0) names_.Added(dir, out.substr(out.rfind('/') + 1));
    else if (errno != EEXIST) failed = true;
  });
  return !failed && IsFolderNative(out);
}

bool FileSystem::DeleteFile(BytesView path) {
  const std::string p = Native(path);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!S_ISLNK(st.st_mode) && NoWriteBits(st.st_mode)) return false;
  if (S_ISLNK(st.st_mode) && IsFolderNative(p)) return false;  // a folder link
  if (::unlink(p.c_str()) != 0) return false;
  const auto [dir, name] = SplitNative(p);
  names_.Removed(dir, name);
  return true;
}

bool FileSystem::RemoveDirectory(BytesView path) {
  const std::string p = Native(path);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return false;
  int rc;
  if (S_ISLNK(st.st_mode)) {
    if (!IsFolderNative(p)) return false;
    rc = ::unlink(p.c_str());
  } else {
    if (!S_ISDIR(st.st_mode) || NoWriteBits(st.st_mode)) return false;
    rc = ::rmdir(p.c_str());
  }
  if (rc != 0) return false;
  folders_.clear();
  const auto [dir, name] = SplitNative(p);
  names_.Removed(dir, name);
  return true;
}

ReadableFile FileSystem::OpenReadable(BytesView path) {
  if (path.empty()) {
    ReadableFile none;
    errno = none.error = ENOENT;
    return none;
  }
  return OpenRegularAt(AT_FDCWD, Native(path));
}

FileHandle FileSystem::Create(BytesView path) {
  if (path.empty()) {
    errno = ENOENT;
    return {};
  }
  bool existed = false;
  const std::string p = Resolve(path, &existed);
  // A name the fresh listing lacks is new: create it exclusively and skip
  // the check of an existing file; anything in the way falls back to it.
  FileHandle f;
  if (!existed) f = FileHandle(::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!f) {
    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || NoWriteBits(st.st_mode))) {
      errno = EACCES;
      return {};
    }
    f = FileHandle(::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  }
  if (f && !existed) {
    const auto [dir, name] = SplitNative(p);
    names_.Added(dir, name);
  }
  return f;
}

Bytes FileSystem::ReadFile(BytesView path, size_t limit) {
  ReadableFile f = OpenReadable(path);
  if (!f) throw PlatformError::CannotOpen(path, f.error, f.refusal);
  std::optional<Bytes> data = f.file.ReadToEnd(limit);
  if (!data && errno == EFBIG) throw PlatformError::CannotRead(path, EFBIG, Refusal::kTooLarge);
  if (!data) throw PlatformError::CannotRead(path, errno);
  return std::move(*data);
}

void FileSystem::WriteFile(BytesView path, BytesView data) {
  FileHandle f = Create(path);
  if (!f) throw PlatformError::CannotCreate(path, errno);
  if (!f.WriteAll(data) || !f.Close()) throw PlatformError::UnableToWrite(path, errno);
}

std::string FileSystem::Canonical(BytesView path) {
  std::string native = Native(path);
  std::string rest;
  for (;;) {
    std::unique_ptr<char, void (*)(void*)> real(
        ::realpath(native.empty() ? "." : native.c_str(), nullptr), ::free);
    if (real) {
      std::string out = real.get();
      if (out.back() != '/') out += '/';
      return out + rest;
    }
    if (native.empty()) return rest;  // not even the current folder exists
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    const auto k = native.rfind('/');
    const std::string last = k == std::string::npos ? native : native.substr(k + 1);
    if (last != "." && !last.empty()) rest = last + "/" + rest;
    if (k == std::string::npos) native.clear();
    else native.resize(k == 0 ? 1 : k);
  }
}

bool CopyBytes(FileHandle& in, FileHandle& out) {
  Copied r = KernelCopy(in.Fd(), out.Fd());
  if (r == Copied::kUnsupported) r = StreamCopy(in, out) ? Copied::kDone : Copied::kFailed;
  return r == Copied::kDone;
}

Bytes FromNativeLossy(const std::string& utf8) {
  if (auto b = cp1251::FromUtf8(utf8)) return *b;
  Bytes out;
  for (unsigned char c : utf8)
    if (c < 0x80) out += static_cast<char>(c);
    else if ((c & 0xC0) != 0x80) out += '?';
  return out;
}

Bytes ProgramDir() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return "./";
  buf.resize(static_cast<size_t>(n));
  return FromNativeLossy(buf.substr(0, buf.rfind('/') + 1));
}

Bytes CurrentDir() {
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  return cwd ? FromNativeLossy(cwd.get()) : Bytes();
}

}  // namespace ls
