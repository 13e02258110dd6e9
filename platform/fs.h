#pragma once
// The file system as the program sees it: Windows-1251 paths with '/' as the
// separator, names resolved ignoring letter case, Windows attribute words.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bytes.h"
#include "platform/dir_entry.h"
#include "platform/error.h"
#include "platform/file_handle.h"
#include "platform/file_id.h"
#include "platform/folder.h"
#include "platform/name_cache.h"

namespace ls {

constexpr char kSep = '/';

// The most a whole-file read takes: settings, sequence and help files are
// small, and a file that goes on without end must not fill the memory.
constexpr size_t kWholeFileLimit = size_t{16} << 20;

// How a write went.
struct WriteResult {
  FileHandle file;                   // Create: the file, open for writing
  int error = 0;                     // errno when it failed; also set for a refusal
  Refusal refusal = Refusal::kNone;  // the program's reason, when it refused
  // kLinkInPath, kAmbiguous: the path up to the component refused, as the
  // program spelt it.
  Bytes where;
  explicit operator bool() const { return error == 0; }
};

class FileSystem {
 public:
  // use_openat2 false: writes below a folder check every component
  // themselves, as on kernels without openat2 (which is noticed anyway).
  explicit FileSystem(bool use_openat2 = true) : use_openat2_(use_openat2) {}

  // The on-disk path for a program path: existing components are matched
  // ignoring letter case, the rest are taken as given.
  std::string Native(BytesView path) { return Resolve(path, nullptr); }
  // The on-disk path of an existing entry that a name the user typed stands
  // for. Nothing when a component does not exist, or when several entries
  // match it only ignoring case; *ambiguous then tells the second case.
  std::optional<std::string> FindExisting(BytesView path, bool* ambiguous);

  uint32_t Attributes(BytesView path);
  bool IsFolder(BytesView path) { return attr::IsFolder(Attributes(path)); }
  // There, and a regular file (or a link to one).
  bool FileExists(BytesView path);

  // The folder a program path names, open (see Folder). Not open when it
  // cannot be opened.
  Folder OpenFolder(BytesView folder) { return Folder::Open(Native(folder)); }
  // Entries of a folder as Folder::List gives them; the read-only bit comes
  // from Attributes(). False when the folder cannot be read.
  bool List(BytesView folder, std::vector<DirEntry>& out);

  // Opens a file to read it: regular files only (see OpenRegularAt).
  ReadableFile OpenReadable(BytesView path);
  // The same for callers that need the handle alone (errno tells why not).
  FileHandle OpenRead(BytesView path) { return OpenReadable(path).file; }
  // A whole file; raises the platform exception. A read takes at most
  // `limit` bytes; a longer file is refused as too large.
  Bytes ReadFile(BytesView path, size_t limit = kWholeFileLimit);

  // Writes. `within`, when given, is a folder that path lies in, spelt as
  // path begins: the folder the program writes its output into. Every
  // component below it is then reached through no symbolic link and never
  // outside it (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or
  // O_NOFOLLOW step by step): a link where a folder is needed refuses the
  // write (kLinkInPath), a name that several entries match only ignoring
  // case refuses it (kAmbiguous), and a link where the file goes is removed
  // and the file made in its place, its target untouched (so is a file that
  // has other names, a hard link). Without `within` the path is one the
  // user named, resolved as the system does.
  //
  // Creates the folder and every missing parent (`within` itself too).
  WriteResult CreateFolders(BytesView path, BytesView within = {});
  // Creates or empties a file. Fails on a read-only file or a folder, as on
  // Windows; refuses a FIFO, socket or device (kNotRegular) and, when
  // `reading` is given, the file being read (kSameFile), before anything of
  // it is lost. Nothing ever blocks on what stands at the name.
  WriteResult Create(BytesView path, BytesView within = {}, const FileId* reading = nullptr);
  // Create and write all of data; raises the platform exception.
  void WriteFile(BytesView path, BytesView data, BytesView within = {});
  // The same for a list file (see JoinList), written a block at a time
  // rather than joined in memory first.
  void WriteList(BytesView path, const BytesList& lines, BytesView within = {});
  // Deletes a file or a link (never what it points to); fails on folders,
  // folder links and read-only files.
  bool DeleteFile(BytesView path, BytesView within);
  // Removes an empty folder, or a folder link as a link.
  bool RemoveDirectory(BytesView path, BytesView within);
  // Writes data as a new file and renames it over the name: whatever stood
  // there, a link too, is replaced and never followed. Raises the platform
  // exception.
  void ReplaceFile(BytesView path, BytesView data);
  // An existing regular file below `within`, reached as the writes above
  // reach it (through no link, never outside it), opened to read it again:
  // a link on the way or at the name refuses it (kLinkInPath), so do an
  // ambiguous name and anything but a regular file; a missing file fails.
  ReadableFile OpenReadableBelow(BytesView path, BytesView within);
  // The same opened for writing in place, its bytes kept; it also fails on
  // a read-only file and on a file with other names (a hard link), which
  // would be written through.
  WriteResult OpenForUpdate(BytesView path, BytesView within);

  // The absolute on-disk form of a path, ending in '/': its existing part
  // with links resolved, the rest appended; "." and ".." are taken out as
  // they come, a ".." after a missing component lexically.
  std::string Canonical(BytesView path);
  // The path up to its first component that several entries of their folder
  // match only ignoring letter case, none spelt exactly as given; nothing
  // when there is none.
  std::optional<Bytes> AmbiguousPart(BytesView path);
  // Whether two folders are the same or one lies inside the other, by the
  // identities (device and inode) of the folders and their parents, not by
  // their names: bind mounts and links count.
  bool FoldersOverlap(BytesView a, BytesView b);

  // Paths that begin with `folder` are resolved as if they began with
  // `spelling`, the same text in other letter case: the folder fields keep
  // their text lower-cased, and the user's own spelling must decide between
  // names that differ only in case.
  void Pin(BytesView folder, BytesView spelling);

  // Forget cached listings, open folders and pins (other programs may have
  // changed the trees since).
  void ForgetNames() {
    names_.Clear();
    folders_.clear();
    roots_.clear();
    memos_ = {};
    pins_.clear();
  }

 private:
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(BytesView s) const { return std::hash<BytesView>{}(s); }
  };
  // A folder written below, held open.
  struct Root {
    FileHandle fd;
    std::string native;  // its on-disk path, without a trailing '/'
  };
  // The components of a path below a root: their on-disk names where they
  // exist (matched ignoring case), the rest as given.
  struct Below {
    std::vector<std::string> names;
    std::vector<size_t> ends;  // where each component ends in the program path
    size_t existing = 0;       // leading components found
    size_t ambiguous = SIZE_MAX;
    bool escapes = false;              // a "." or ".." among them
    std::string parent;                // the on-disk path of the last one's folder
    std::string Join(size_t n) const;  // the first n names joined by '/'
  };
  // The folder part of a path resolved lately below a root. A run writes
  // many files into one folder: while the name cache has not changed since,
  // the folder's components need no second look.
  struct FolderMemo {
    const Root* root = nullptr;
    Bytes rel;  // the folder part below the root, as the program spelt it
    Below below;
    std::string native;    // the folder's own on-disk path
    bool missing = false;  // a component of it is not there
    uint64_t changes = 0;  // the name cache's count of changes then
  };
  // Where a path leads: an existing folder (links resolved) and the missing
  // components below it.
  struct Located {
    std::string real;
    BytesList missing;
    std::optional<size_t> ambiguous_end;  // AmbiguousPart's length in the path
  };

  struct Pinned {
    Bytes folder;
    Located where;
    std::string native;
  };

  // Native(), and whether every component was found.
  std::string Resolve(BytesView path, bool* found);
  std::string ResolveFrom(std::string native_folder, BytesView path, bool* found);
  Located Locate(BytesView path);
  // The longest pinned folder the path begins with.
  const Pinned* PinFor(BytesView path) const;

  // A path below a root, resolved from the root's handle.
  struct Beneath {
    BytesView path;
    size_t below_from;  // where the part below the root starts in path
    Below& below;       // the file system's own, its memory kept from write to write
    Root* root = nullptr;
    // The path up to component i, as the program spelt it.
    Bytes Where(size_t i) const { return Bytes(path.substr(0, below_from + below.ends[i])); }
  };

  Root* RootFor(BytesView within, bool create, int& error);
  // Fills b (its memory reused); is_folder: rel is a folder.
  void ResolveBelow(const Root& root, BytesView rel, bool is_folder, Below& b);
  // Resolves the next component of b, found in b.parent (set by the
  // caller), ending at `end`.
  void ResolveNext(Below& b, BytesView comp, size_t end, bool& missing);
  // names_.Added for a file written in folder: a memo of that folder stays
  // true, as a file added to a folder changes none of the folders on its way.
  void AddedFile(const std::string& folder, const std::string& name);
  // Fills t from within's root; refuses a path outside within, one with "."
  // or "..", and a name several entries fit only ignoring case.
  WriteResult ResolveBeneath(BytesView within, bool create, Beneath& t, bool is_folder = false);
  WriteResult CreateUnconfined(BytesView path, const FileId* reading);
  WriteResult OpenExistingBelow(BytesView path, BytesView within, int flags);
  bool CreateFoldersUnconfined(BytesView path);
  bool RemoveBelow(BytesView path, BytesView within, bool folder);
  // The folder that holds the last of b's components, open below the root
  // (error ELOOP: a link on the way).
  FileHandle OpenParent(const Root& root, const Below& b, int& error);
  // The first of b's leading n components that is a link.
  size_t FirstLink(const Root& root, const Below& b, size_t n);
  // Opens rel (on-disk names, '/' separated) below the folder open as root,
  // through no link and never out of it: errno ELOOP for a link on the way
  // or at the end, EXDEV for a way out.
  int OpenBeneath(int root, const std::string& rel, int flags, mode_t mode = 0);

  NameCache names_;
  std::array<FolderMemo, 2> memos_;
  size_t next_memo_ = 0;  // the memo made next
  Below below_;           // the path being written, resolved
  // Absolute folder paths already resolved, to their native form.
  std::unordered_map<Bytes, std::string, BytesHash, std::equal_to<>> folders_;
  std::unordered_map<Bytes, Root, BytesHash, std::equal_to<>> roots_;
  std::vector<Pinned> pins_;
  bool use_openat2_;
};

// Copies everything from in to out, with the kernel's in-place copy where
// it can; false on a read or write error (errno tells which).
bool CopyBytes(FileHandle& in, FileHandle& out);

// An on-disk (UTF-8) name or path in Windows-1251; characters the code page
// lacks become '?'.
Bytes FromNativeLossy(const std::string& utf8);
// The folder of the running executable, with its trailing separator.
Bytes ProgramDir();
// The process's current folder.
Bytes CurrentDir();

}  // namespace ls
