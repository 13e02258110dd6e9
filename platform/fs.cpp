/*
 * Turns the program's Windows-1251 paths into on-disk paths, and queries and reads files through
 * them. Resolve picks a pin, the current folder or a cached folder as the start, and ResolveFrom
 * matches the remaining components through the name cache. Locate walks a path with links resolved
 * and serves Canonical, AmbiguousPart, FoldersOverlap and Pin. The caches and pins are shared
 * state, so a new pin must drop the folders resolved before it.
 */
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
#include "platform/native_path.h"

namespace ls {
namespace {

using native_path::ForEachComponent;

// Gives the last component without trailing separators: "/a/b/" gives "b". The root alone gives an
// empty name.
BytesView LastName(BytesView path) {
  while (path.size() > 1 && path.back() == kSep) path.remove_suffix(1);
  const auto k = path.rfind(kSep);
  return k == BytesView::npos ? path : path.substr(k + 1);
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
    // The fallback is offered only while nothing has been copied; the same errno after some
    // progress is a failure.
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
  if (const Pinned* pin = PinFor(path))
    return ResolveFrom(pin->native, path.substr(pin->folder.size()), found);
  // Relative paths start from the current folder, which the folder chooser
  // changes: the listings are keyed by absolute folder.
  if (path.empty() || path[0] != kSep) return ResolveFrom(native_path::Current(), path, found);
  // Every file of a folder shares its folder part: resolve that once.
  const size_t cut = path.find_last_of(kSep, path.size() - 2);
  const BytesView folder = path.substr(0, cut + 1), rest = path.substr(cut + 1);
  if (folder.size() == path.size()) return ResolveFrom("/", path, found);
  auto it = folders_.find(folder);
  if (it == folders_.end()) {
    bool folder_found = false;
    std::string native = ResolveFrom("/", folder, &folder_found);
    // A folder with a missing part is not cached: it may be created later, perhaps in another
    // spelling.
    if (!folder_found) return ResolveFrom("/", path, found);
    native.pop_back();  // keyed without the separator, as the listings are
    it = folders_.emplace(Bytes(folder), native.empty() ? "/" : native).first;
  }
  return ResolveFrom(it->second, rest, found);
}

// Walks down from out, an on-disk folder. After the first missing component nothing more is looked
// up: with "Data" on disk as "data" and no "New" in it, "Data/New/X" ends in "data/New/X" and
// *found is false.
std::string FileSystem::ResolveFrom(std::string out, BytesView path, bool* found) {
  bool missing = false;
  ForEachComponent(path, [&](BytesView comp, size_t) {
    std::string name;
    if (!missing && comp != "." && comp != "..") {
      if (auto hit = names_.Find(out, comp)) name = std::move(*hit);
      else missing = true;
    }
    out = native_path::Join(out, name.empty() ? cp1251::ToUtf8(comp) : name);
  });
  // Resolve relies on this trailing separator when it pops one character before caching a folder.
  if (!path.empty() && path.back() == kSep && out.back() != '/') out += '/';
  if (found) *found = !missing;
  return out;
}

std::optional<std::string> FileSystem::FindExisting(BytesView path, bool* ambiguous) {
  *ambiguous = false;
  std::string out = !path.empty() && path[0] == kSep ? "/" : native_path::Current();
  bool missing = false;
  ForEachComponent(path, [&](BytesView comp, size_t) {
    if (missing) return;
    std::optional<std::string> hit;
    if (comp == "." || comp == "..") hit = std::string(comp);
    else hit = names_.Find(out, comp, ambiguous);
    if (hit) out = native_path::Join(out, *hit);
    else missing = true;
  });
  // lstat lets a link that leads nowhere count as existing; the check also catches a cached name
  // that the disk has since lost.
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

ReadableFile FileSystem::OpenReadable(BytesView path) {
  if (path.empty()) {
    ReadableFile none;
    errno = none.error = ENOENT;
    return none;
  }
  return OpenRegularAt(AT_FDCWD, Native(path));
}

Bytes FileSystem::ReadFile(BytesView path, size_t limit) {
  ReadableFile f = OpenReadable(path);
  if (!f) throw PlatformError::CannotOpen(path, f.error, f.refusal);
  std::optional<Bytes> data = f.file.ReadToEnd(limit);
  // ReadToEnd marks its own limit with EFBIG, which sets a file that is too long apart from a
  // failed read.
  if (!data && errno == EFBIG) throw PlatformError::CannotRead(path, EFBIG, Refusal::kTooLarge);
  if (!data) throw PlatformError::CannotRead(path, errno);
  return std::move(*data);
}

// With "/a/" and "/a/b/" pinned, "/a/b/c" takes the second. The pointer leads into pins_ and lasts
// only until that vector changes.
const FileSystem::Pinned* FileSystem::PinFor(BytesView path) const {
  const Pinned* best = nullptr;
  for (const Pinned& pin : pins_)
    if (path.substr(0, pin.folder.size()) == pin.folder &&
        (!best || pin.folder.size() > best->folder.size()))
      best = &pin;
  return best;
}

// Keeps l.real free of links at each step, so that Parent can undo one by text. In "/a/new/../b"
// with no "new" on disk, the name goes to missing, ".." takes it out again, and "b" is looked up
// in "/a".
FileSystem::Located FileSystem::Locate(BytesView path) {
  Located l;
  BytesView rest = path;
  if (const Pinned* pin = PinFor(path)) {
    l.real = pin->where.real;
    l.missing = pin->where.missing;
    rest = path.substr(pin->folder.size());
  } else {
    l.real = path.empty() || path[0] != kSep ? native_path::Real(native_path::Current()) : "/";
  }
  // Component ends are counted from the start of rest; the offset makes them positions in path.
  const size_t offset = path.size() - rest.size();
  ForEachComponent(rest, [&](BytesView comp, size_t end) {
    if (comp == ".") return;
    if (comp == "..") {
      // Below a missing component the kernel would take ".." from wherever
      // the folders made for it end up: resolve it by the text.
      if (!l.missing.empty()) l.missing.pop_back();
      else l.real = native_path::Parent(l.real);
      return;
    }
    if (l.missing.empty()) {
      bool ambiguous = false;
      auto hit = names_.Find(l.real, comp, &ambiguous);
      if (ambiguous && !l.ambiguous_end) l.ambiguous_end = offset + end;
      if (ambiguous) hit = names_.Find(l.real, comp);  // Canonical goes on with the first
      if (hit) {
        std::string real = native_path::Real(native_path::Join(l.real, *hit));
        // An entry that is listed but yields no real path is kept as missing.
        if (!real.empty()) {
          l.real = std::move(real);
          return;
        }
      }
    }
    l.missing.emplace_back(comp);
  });
  return l;
}

std::string FileSystem::Canonical(BytesView path) {
  const Located l = Locate(path);
  std::string out = l.real;
  for (const Bytes& m : l.missing) out = native_path::Join(out, cp1251::ToUtf8(m));
  return out.back() == '/' ? out : out + '/';
}

// With only "foo" and "FOO" on disk, "/x/Foo/y" gives "/x/Foo".
std::optional<Bytes> FileSystem::AmbiguousPart(BytesView path) {
  const Located l = Locate(path);
  if (!l.ambiguous_end) return std::nullopt;
  return Bytes(path.substr(0, *l.ambiguous_end));
}

bool FileSystem::FoldersOverlap(BytesView a, BytesView b) {
  // Each folder's deepest existing part and every folder above it, by
  // identity: one holds the other when its own identity is among the
  // other's. A folder still to be made lies where its existing part is, and
  // holds nothing yet.
  struct Chain {
    // Runs from the deepest existing folder up to the root; the front is the folder itself only
    // when complete is true.
    std::vector<FileId> ids;
    bool complete;
  };
  const auto chain = [&](BytesView path) {
    const Located l = Locate(path);
    Chain c{{}, l.missing.empty()};
    for (std::string p = l.real;; p = native_path::Parent(p)) {
      struct stat st;
      if (::stat(p.c_str(), &st) == 0) c.ids.push_back(FileId::Of(st));
      if (p == "/" || p.empty()) break;
    }
    return c;
  };
  const Chain x = chain(a), y = chain(b);
  const auto holds = [](const Chain& outer, const Chain& inner) {
    // For "/m/x" and "/m/x/y" the second chain contains the identity of "/m/x", so they overlap.
    // An incomplete chain starts above the folder asked about, so its front must not be taken for
    // that folder.
    return outer.complete && !outer.ids.empty() &&
           std::find(inner.ids.begin(), inner.ids.end(), outer.ids.front()) != inner.ids.end();
  };
  return holds(x, y) || holds(y, x);
}

void FileSystem::Pin(BytesView folder, BytesView spelling) {
  if (folder.empty()) return;  // would stand for every path
  Pinned pin{Bytes(folder), Locate(spelling), {}};
  // What is still to be made gets the folder's own spelling, lower case, as
  // the program makes it.
  pin.where.ambiguous_end.reset();
  // For the spelling "/Out/New/" with only "/Out" on disk, native becomes "/Out/new".
  pin.native = pin.where.real;
  for (Bytes& m : pin.where.missing) {
    m = cp1251::Lower(m);
    pin.native = native_path::Join(pin.native, cp1251::ToUtf8(m));
  }
  pins_.push_back(std::move(pin));
  // Folders resolved before the pin may now lead elsewhere. The memos point into roots_, so the
  // two are emptied together.
  folders_.clear();
  roots_.clear();
  memos_ = {};
}

bool CopyBytes(FileHandle& in, FileHandle& out) {
  Copied r = KernelCopy(in.Fd(), out.Fd());
  // The stream copy can take over from the current file positions, as an unsupported kernel copy
  // has moved no bytes.
  if (r == Copied::kUnsupported) r = StreamCopy(in, out) ? Copied::kDone : Copied::kFailed;
  return r == Copied::kDone;
}

Bytes FromNativeLossy(const std::string& utf8) {
  if (auto b = cp1251::FromUtf8(utf8)) return *b;
  Bytes out;
  // Writes one '?' per character, not per byte: of the bytes C3 A9, the first gives the mark and
  // the continuation byte is dropped.
  for (unsigned char c : utf8)
    if (c < 0x80) out += static_cast<char>(c);
    else if ((c & 0xC0) != 0x80) out += '?';
  return out;
}

Bytes ProgramDir() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return "./";
  // readlink writes no terminator, so the count it returns sets the length.
  buf.resize(static_cast<size_t>(n));
  return FromNativeLossy(buf.substr(0, buf.rfind('/') + 1));
}

Bytes CurrentDir() {
  // Given a null buffer, getcwd allocates one itself, hence the free.
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  return cwd ? FromNativeLossy(cwd.get()) : Bytes();
}

}  // namespace ls
