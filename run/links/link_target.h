#pragma once
// Where one link of a written page leads in the destination, and the link
// spelled as the names are on disk. A server maps a URL to a name exactly,
// so a link that finds its file only when letter case is ignored is broken
// there; this finds the exact spelling and writes it in the link's own
// form: raw bytes in the page's encoding, percent-escapes (UTF-8) or
// character references, each as the link had it.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/bytes.h"
#include "platform/fs.h"
#include "state/view_index.h"

namespace ls {

enum class PageEncoding { Win1251, Koi8r };

enum class LinkFate {
  NotLocal,   // another site, a scheme, the page itself ("#top", "?q", "")
  Exact,      // resolves as written
  Rewritten,  // resolves only when letter case is ignored: spelled anew
  Nowhere,    // no entry, or several that differ only in letter case
};

// The destination's folder listings, each read once per link pass.
class DestinationNames {
 public:
  explicit DestinationNames(FileSystem& fs) : fs_(fs) {}

  struct Entry {
    Bytes name;  // as on disk
    bool folder = false;
  };
  // The entry of `folder` (a program path ending in '/') called `name`, or
  // else the one entry whose name equals it ignoring letter case; nothing
  // when there is none or more than one (a guess could pick the wrong
  // file). Links to folders count as no entry.
  std::optional<Entry> Find(const Bytes& folder, const Bytes& name);

  // A name the run passed over (a case twin of the source, in the
  // destination's spelling): a link that names it leads nowhere, whatever
  // stands there, and so does one that fits it only ignoring case, which
  // its twin fits as well.
  void PassOver(const Bytes& path);

 private:
  // One folder's names, packed: a destination of 100,000 pages holds
  // 400,000 names and more, and a map's node and strings per name would
  // cost some 200 bytes each. Upper-casing keeps a name's length, so a
  // name and its upper-case form lie at the same offset.
  class Listing {
   public:
    void Add(BytesView name, bool folder);
    std::optional<Entry> Exact(BytesView name) const;
    // The one entry that equals `upper` ignoring letter case, or nothing.
    std::optional<Entry> Folded(BytesView upper) const;

   private:
    struct Item {
      uint32_t at = 0, len = 0;
      bool folder = false;
    };
    BytesView Name(const Item& i) const { return BytesView(names_).substr(i.at, i.len); }
    BytesView Upper(const Item& i) const { return BytesView(upper_).substr(i.at, i.len); }
    Bytes names_, upper_;
    std::vector<Item> items_;
    ViewIndex by_name_, by_upper_;  // of items_
  };
  FileSystem& fs_;
  std::unordered_map<Bytes, Listing> folders_;
  std::unordered_set<Bytes> passed_over_, passed_over_folded_;
};

struct LinkOutcome {
  LinkFate fate = LinkFate::NotLocal;
  Bytes text;  // Rewritten: the link as it is to be written
  Bytes path;  // Exact, Rewritten: the program path it leads to ('/' kept at the end)
};

// The link `value` (an attribute's bytes as the page holds them) of a page
// in `encoding`, taken relative to `folder` (a program path in the
// destination ending in '/'); a path starting with '/' starts from `root`,
// the destination, and ".." stops there as a server's root does.
LinkOutcome ResolveLink(DestinationNames& names, BytesView value, PageEncoding encoding,
                        const Bytes& root, const Bytes& folder);

}  // namespace ls
