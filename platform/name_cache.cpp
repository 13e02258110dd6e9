#include "platform/name_cache.h"

#include <dirent.h>

#include <memory>

#include "platform/cp1251.h"
#include "platform/native_path.h"

namespace ls {
namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::optional<std::string> NameCache::Find(const std::string& dir, BytesView name,
                                           bool* ambiguous) {
  const auto known = folders_.find(dir);
  if (known != folders_.end()) {
    if (known->second.made && ambiguous) *ambiguous = false;
    if (auto hit = Lookup(known->second, name, ambiguous); hit || known->second.made) return hit;
  }
  const Listing* l = Fresh(dir);
  if (ambiguous) *ambiguous = false;  // the fresh listing decides
  return l ? Lookup(*l, name, ambiguous) : std::nullopt;
}

std::optional<std::string> NameCache::Lookup(const Listing& l, BytesView name, bool* ambiguous) {
  std::string exact = cp1251::ToUtf8(name);
  if (l.names.count(exact)) return exact;
  const auto it = l.by_upper.find(cp1251::Upper(name));
  if (it == l.by_upper.end()) return std::nullopt;
  if (ambiguous && it->second.size() > 1) {
    *ambiguous = true;
    return std::nullopt;
  }
  return *it->second.begin();
}

void NameCache::Added(const std::string& dir, const std::string& name) {
  const auto it = folders_.find(dir);
  if (it == folders_.end()) return;
  Index(it->second, name);
  if (!it->second.made) Restamp(dir);
}

void NameCache::Made(const std::string& dir, const std::string& name) {
  Added(dir, name);
  Listing made;
  made.made = true;
  folders_[native_path::Join(dir, name)] = std::move(made);
}

void NameCache::Removed(const std::string& dir, const std::string& name) {
  const auto it = folders_.find(dir);
  if (it == folders_.end()) return;
  Unindex(it->second, name);
  folders_.erase(native_path::Join(dir, name));  // a folder's listing goes with it
  if (!it->second.made) Restamp(dir);
}

NameCache::Listing* NameCache::Fresh(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    folders_.erase(dir);
    return nullptr;
  }
  auto it = folders_.find(dir);
  if (it != folders_.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
      SameTime(it->second.mtime, st.st_mtim))
    return &it->second;
  Listing fresh;
  if (!Load(dir, st, fresh)) return nullptr;
  return &(folders_[dir] = std::move(fresh));
}

bool NameCache::Load(const std::string& dir, const struct stat& st, Listing& out) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.mtime = st.st_mtim;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") Index(out, name);
  }
  return true;
}

void NameCache::Index(Listing& l, const std::string& name) {
  l.names.insert(name);
  const auto bytes = cp1251::FromUtf8(name);
  if (bytes) l.by_upper[cp1251::Upper(*bytes)].insert(name);  // else: exact name only
}

void NameCache::Unindex(Listing& l, const std::string& name) {
  l.names.erase(name);
  const auto bytes = cp1251::FromUtf8(name);
  if (!bytes) return;
  const auto it = l.by_upper.find(cp1251::Upper(*bytes));
  if (it == l.by_upper.end()) return;
  it->second.erase(name);
  if (it->second.empty()) l.by_upper.erase(it);
}

void NameCache::Restamp(const std::string& dir) {
  const auto it = folders_.find(dir);
  struct stat st;
  if (it == folders_.end() || ::stat(dir.c_str(), &st) != 0) return;
  it->second.mtime = st.st_mtim;
}

}  // namespace ls
