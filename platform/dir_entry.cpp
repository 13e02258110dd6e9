/*
 * Describes one directory entry by its kind and Windows-style attributes. DescribeAt examines the
 * entry itself, then a link's target, and KindOf and AttributesOf work from those two results.
 */
#include "platform/dir_entry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/file_mode.h"

namespace ls {
namespace {

EntryKind KindOf(const struct stat& lst, const struct stat* target) {
  if (!S_ISLNK(lst.st_mode)) {
    if (S_ISDIR(lst.st_mode)) return EntryKind::kFolder;
    return S_ISREG(lst.st_mode) ? EntryKind::kFile : EntryKind::kSpecial;
  }
  if (!target) return EntryKind::kBrokenLink;
  if (S_ISDIR(target->st_mode)) return EntryKind::kFolderLink;
  return S_ISREG(target->st_mode) ? EntryKind::kFileLink : EntryKind::kSpecial;
}

// A link to a folder is a folder link, as Windows reports one; a link to
// anything else is read through.
uint32_t AttributesOf(const struct stat& lst, const struct stat* target, EntryKind kind) {
  if (kind == EntryKind::kFolderLink) return attr::kDirectory | attr::kReparsePoint;
  if (kind == EntryKind::kFolder)
    return attr::kDirectory | (NoWriteBits(lst.st_mode) ? attr::kReadOnly : 0);
  // A broken link has no target to read, so it gets kArchive alone.
  const struct stat* st = S_ISLNK(lst.st_mode) ? target : &lst;
  return attr::kArchive | (st && NoWriteBits(st->st_mode) ? attr::kReadOnly : 0);
}

}  // namespace

bool DescribeAt(int dirfd, const char* name, BytesView cp_name, DirEntry& out) {
  struct stat lst, st;
  if (::fstatat(dirfd, name, &lst, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Any failure to follow the link, not just a missing target, makes it a broken link. st is
  // filled only when this is true.
  const bool target = S_ISLNK(lst.st_mode) && ::fstatat(dirfd, name, &st, 0) == 0;
  out.kind = KindOf(lst, target ? &st : nullptr);
  out.attributes = AttributesOf(lst, target ? &st : nullptr, out.kind);
  // A leading dot hides a name, except "." and "..".
  if (cp_name.size() > 1 && cp_name[0] == '.' && cp_name != "..") out.attributes |= attr::kHidden;
  return true;
}

}  // namespace ls
