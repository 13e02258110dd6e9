/*
 * Maps a Windows-1251 name to the on-disk spelling by indexing each folder's entries under their
 * upper-cased form. Find tries the held listing first and goes through Fresh, which stats and
 * perhaps reloads, only when a listing not marked made gives no answer. Added, Made and Removed
 * edit the held listings in place. Listings enter through Keep and leave through Drop or a full
 * clear, which together with those edits keep held_ equal to the sum of the listings' sizes.
 */
#include "platform/name_cache.h"

#include <dirent.h>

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
    // Lookup only ever raises the flag, and a made listing's answer is final, so the flag is
    // cleared beforehand.
    if (known->second.made && ambiguous) *ambiguous = false;
    if (auto hit = Lookup(known->second, name, ambiguous); hit || known->second.made) return hit;
  }
  const Listing* l = Fresh(dir);
  if (ambiguous) *ambiguous = false;  // the fresh listing decides
  return l ? Lookup(*l, name, ambiguous) : std::nullopt;
}

std::optional<std::string> NameCache::Lookup(const Listing& l, BytesView name, bool* ambiguous) {
  const auto it = l.by_upper.find(cp1251::Upper(name));
  if (it == l.by_upper.end()) {
    if (l.other.empty()) return std::nullopt;
    std::string exact = cp1251::ToUtf8(name);
    if (l.other.count(exact)) return exact;
    return std::nullopt;
  }
  const Spellings& s = it->second;
  if (s.more) {
    std::string exact = cp1251::ToUtf8(name);
    if (s.first == exact || s.more->count(exact)) return exact;
    if (ambiguous) {
      *ambiguous = true;
      return std::nullopt;
    }
  }
  return s.first;
}

void NameCache::Added(const std::string& dir, const std::string& name) {
  // Counted even when the folder is not held: an answer given before its listing was dropped may
  // no longer be true.
  ++changes_;
  const auto it = folders_.find(dir);
  if (it == folders_.end()) return;
  const size_t before = it->second.Size();
  Index(it->second, name);
  held_ += it->second.Size() - before;
  if (!it->second.made) Restamp(dir);
}

void NameCache::Made(const std::string& dir, const std::string& name) {
  Added(dir, name);
  const std::string path = native_path::Join(dir, name);
  made_.insert(path);
  Listing made;
  made.made = true;
  Keep(path, std::move(made));
}

void NameCache::Removed(const std::string& dir, const std::string& name) {
  ++changes_;
  Drop(native_path::Join(dir, name));  // a folder's listing goes with it
  const auto it = folders_.find(dir);
  if (it == folders_.end()) return;
  const size_t before = it->second.Size();
  Unindex(it->second, name);
  held_ -= before - it->second.Size();
  if (!it->second.made) Restamp(dir);
}

NameCache::Listing* NameCache::Fresh(const std::string& dir) {
  struct stat st;
  // Forgetting made_ as well keeps a folder that later appears at this path from being trusted
  // unchecked.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Drop(dir);
    made_.erase(dir);
    return nullptr;
  }
  auto it = folders_.find(dir);
  if (it != folders_.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
      SameTime(it->second.mtime, st.st_mtim))
    return &it->second;
  Listing fresh;
  // The stat comes before the reading, so an entry added meanwhile gives the folder a later time
  // than the one stored, and the next check reads it again.
  if (!Load(dir, st, fresh)) return nullptr;
  // A folder the program made, read again after its listing was dropped:
  // trusted from here on as it was before.
  fresh.made = made_.count(dir) > 0;
  return &Keep(dir, std::move(fresh));
}

NameCache::Listing& NameCache::Keep(const std::string& dir, Listing l) {
  ++changes_;
  Drop(dir);
  // With a budget of 65536, 60000 held and 10000 coming, everything goes and held_ restarts at
  // 10000. A listing larger than the budget is still kept, alone. made_ survives, so Fresh can
  // mark such folders again.
  if (held_ + l.Size() > budget_) {
    folders_.clear();
    held_ = 0;
  }
  held_ += l.Size();
  return folders_[dir] = std::move(l);
}

void NameCache::Drop(const std::string& dir) {
  const auto it = folders_.find(dir);
  if (it == folders_.end()) return;
  held_ -= it->second.Size();
  folders_.erase(it);
  ++changes_;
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
  const auto bytes = cp1251::FromUtf8(name);
  if (!bytes) {
    l.other.insert(name);  // found by its exact name only
    return;
  }
  auto [it, added] = l.by_upper.try_emplace(cp1251::Upper(*bytes));
  Spellings& s = it->second;
  if (added || s.first == name) {
    s.first = name;
    return;
  }
  if (!s.more) s.more = std::make_unique<std::set<std::string>>();
  // With "a.txt" held, "A.txt" sorts lower, becomes first and moves "a.txt" into the set.
  if (name < s.first) {  // the first in byte order stays first
    s.more->insert(std::move(s.first));
    s.first = name;
  } else {
    s.more->insert(name);
  }
}

void NameCache::Unindex(Listing& l, const std::string& name) {
  const auto bytes = cp1251::FromUtf8(name);
  if (!bytes) {
    l.other.erase(name);
    return;
  }
  const auto it = l.by_upper.find(cp1251::Upper(*bytes));
  if (it == l.by_upper.end()) return;
  Spellings& s = it->second;
  if (s.more) {
    if (s.first == name) {
      // The set is ordered, so its beginning is the next spelling in byte order.
      s.first = *s.more->begin();
      s.more->erase(s.more->begin());
    } else {
      s.more->erase(name);
    }
    // A non-null set must mean at least two spellings, since Lookup takes it as the sign of
    // ambiguity.
    if (s.more->empty()) s.more.reset();
    return;
  }
  if (s.first == name) l.by_upper.erase(it);
}

// Takes over the folder's new time after the program's own change, which would otherwise force a
// needless reload at the next miss.
void NameCache::Restamp(const std::string& dir) {
  const auto it = folders_.find(dir);
  struct stat st;
  if (it == folders_.end() || ::stat(dir.c_str(), &st) != 0) return;
  it->second.mtime = st.st_mtim;
}

}  // namespace ls
