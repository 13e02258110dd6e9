#pragma once
// Case-insensitive name resolution. Each folder's listing is read once and
// trusted while it answers; a name it lacks makes it check the folder's
// modification time and read the folder again if it changed. Resolving a
// path that exists therefore costs no system call at all. A folder the
// program made itself is known without a look at all: what it holds is what
// the program put there.
//
// The listings held are bounded (kNameBudget names): past it, the others
// are dropped and read again when next needed, so that a run over a site of
// many folders keeps a few of them in memory, not all.
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/bytes.h"

namespace ls {

class NameCache {
 public:
  // Names held at most, but for the folder being looked in.
  static constexpr size_t kNameBudget = 1 << 16;
  explicit NameCache(size_t budget = kNameBudget) : budget_(budget) {}

  // The on-disk (UTF-8) name in the native folder dir that the Windows-1251
  // name stands for: the exact name when it exists, else the first name in
  // byte order that equals it ignoring letter case. Nothing when no entry
  // matches or the folder cannot be read. With `ambiguous`, a name that
  // several entries match only ignoring case gives nothing and sets it.
  std::optional<std::string> Find(const std::string& dir, BytesView name,
                                  bool* ambiguous = nullptr);

  // Keep the cache true to the program's own changes.
  void Added(const std::string& dir, const std::string& name);
  // The folder `name` just made in dir: empty, and trusted (no stat before
  // or after a name is looked up or added there) until Clear.
  void Made(const std::string& dir, const std::string& name);
  void Removed(const std::string& dir, const std::string& name);
  void Clear() {
    folders_.clear();
    made_.clear();
    held_ = 0;
    ++changes_;
  }
  // How many times what the cache holds has changed: an answer built on it
  // stays true while this stays the same.
  uint64_t Changes() const { return changes_; }

 private:
  // The on-disk names of one folded name: the first in byte order, then the
  // others (rare: names that differ only in case).
  struct Spellings {
    std::string first;
    std::unique_ptr<std::set<std::string>> more;
    size_t Count() const { return 1 + (more ? more->size() : 0); }
  };
  struct Listing {
    bool made = false;  // by the program: never checked against the disk
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    std::unordered_map<Bytes, Spellings> by_upper;  // keyed by the folded name
    std::unordered_set<std::string> other;          // names with no Windows-1251 form
    size_t Size() const { return by_upper.size() + other.size(); }
  };
  Listing* Fresh(const std::string& dir);
  static std::optional<std::string> Lookup(const Listing& l, BytesView name, bool* ambiguous);
  static bool Load(const std::string& dir, const struct stat& st, Listing& out);
  static void Index(Listing& l, const std::string& name);
  static void Unindex(Listing& l, const std::string& name);
  void Restamp(const std::string& dir);
  // Holds a listing for dir, dropping the others when the budget is spent.
  Listing& Keep(const std::string& dir, Listing l);
  void Drop(const std::string& dir);

  std::unordered_map<std::string, Listing> folders_;
  std::unordered_set<std::string> made_;  // folders made, kept when their listing is dropped
  size_t budget_;
  size_t held_ = 0;  // names in folders_
  uint64_t changes_ = 0;
};

}  // namespace ls
