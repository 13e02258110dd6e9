#pragma once
// One entry of a folder listing: its names, what it is, and the Windows
// attribute word the program's rules are written against.
#include <cstdint>
#include <string>

#include "platform/bytes.h"

namespace ls {

namespace attr {
constexpr uint32_t kReadOnly = 0x1;
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kDirectory = 0x10;
constexpr uint32_t kArchive = 0x20;
constexpr uint32_t kReparsePoint = 0x400;
constexpr uint32_t kInvalid = 0xFFFFFFFF;

// A folder, or a link to one: the attributes were read and the directory
// bit is set.
constexpr bool IsFolder(uint32_t a) { return a != kInvalid && (a & kDirectory); }
}  // namespace attr

// What an entry is on disk. Only folders are walked into, and only regular
// files (and links to them) are ever read.
enum class EntryKind : uint8_t {
  kFolder,      // a real folder, "." and ".." too
  kFile,        // a regular file
  kFolderLink,  // a symbolic link to a folder
  kFileLink,    // a symbolic link to a regular file
  kBrokenLink,  // a symbolic link that leads nowhere
  kSpecial,     // a FIFO, socket or device, or a link to one
};

struct DirEntry {
  Bytes name;  // Windows-1251 name as on disk
  uint32_t attributes = 0;
  bool convertible = true;  // false: the on-disk name has no Windows-1251 form
  std::string native;       // on-disk name (UTF-8)
  EntryKind kind = EntryKind::kFile;
};

// The kind and attribute word of the entry `name` (UTF-8) of the folder
// open as dirfd (AT_FDCWD: a path), from its lstat and, for a link, from
// what it points to. False when the entry cannot be looked at.
bool DescribeAt(int dirfd, const char* name, BytesView cp_name, DirEntry& out);

}  // namespace ls
