#pragma once
// The file system as the program sees it: Windows-1251 paths with '/' as the
// separator, names resolved ignoring letter case, Windows attribute words.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bytes.h"
#include "platform/dir_entry.h"
#include "platform/file_handle.h"
#include "platform/folder.h"
#include "platform/name_cache.h"

namespace ls {

constexpr char kSep = '/';

// The most a whole-file read takes: settings, sequence and help files are
// small, and a file that goes on without end must not fill the memory.
constexpr size_t kWholeFileLimit = size_t{16} << 20;

class FileSystem {
 public:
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

  // Creates the folder and every missing parent; true when it exists after.
  bool CreateFolders(BytesView path);
  bool DeleteFile(BytesView path);       // fails on folders and read-only files
  bool RemoveDirectory(BytesView path);  // empty folders only; links as links

  // Opens a file to read it: regular files only (see OpenRegularAt).
  ReadableFile OpenReadable(BytesView path);
  // The same for callers that need the handle alone (errno tells why not).
  FileHandle OpenRead(BytesView path) { return OpenReadable(path).file; }
  // Creates or truncates; fails on a read-only file or a folder.
  FileHandle Create(BytesView path);

  // Whole-file helpers that raise the platform exception. A read takes at
  // most `limit` bytes; a longer file is refused as too large.
  Bytes ReadFile(BytesView path, size_t limit = kWholeFileLimit);
  void WriteFile(BytesView path, BytesView data);

  // The absolute on-disk form of a path with links and "." and ".." taken
  // out, ending in '/': the existing part resolved, the rest appended.
  std::string Canonical(BytesView path);

  // Forget cached listings (changes made by other programs).
  void ForgetNames() {
    names_.Clear();
    folders_.clear();
  }

 private:
  // Native(), and whether every component was found.
  std::string Resolve(BytesView path, bool* found);
  std::string ResolveFrom(std::string native_folder, BytesView path, bool* found);

  struct BytesHash {
    using is_transparent = void;
    size_t operator()(BytesView s) const { return std::hash<BytesView>{}(s); }
  };
  NameCache names_;
  // Absolute folder paths already resolved, to their native form.
  std::unordered_map<Bytes, std::string, BytesHash, std::equal_to<>> folders_;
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
