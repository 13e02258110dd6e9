/*
 * Resolves a page's link to a file or folder under the destination and, where only letter case
 * differs, spells it as the names are on disk. Links to other sites or within the page itself are
 * sorted out first; the rest is cut at separators, and each segment is decoded to Windows-1251,
 * looked up in its folder's listing and, on a folded match, written back in the forms the page
 * used. Decoding yields one unit per byte of the name, which the respelling relies on. A folder is
 * listed once, so names created in it later are not seen.
 */
#include "run/links/link_target.h"

#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "run/engine/koi8r.h"
#include "state/paths.h"

namespace ls {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }  // browsers read '\' as '/'

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// A scheme ("http:", "mailto:") before any '/', '?' or '#', or "//".
bool NamesAnotherPlace(BytesView v) {
  if (v.size() >= 2 && IsSeparator(v[0]) && IsSeparator(v[1])) return true;
  if (v.empty() || !IsAsciiLetter(v[0])) return false;
  for (size_t i = 1; i < v.size(); ++i) {
    const char c = v[i];
    if (c == ':') return true;
    // A character no scheme can hold ends the search, so a colon further on does not count:
    // "a/b:c" stops at the '/' and stays a local path.
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
      return false;
  }
  return false;
}

// One character of a link as the page spells it.
struct Unit {
  enum Form { Raw, Percent, Reference } form = Raw;
  size_t len = 0;          // bytes in the page
  bool lower_hex = false;  // Percent: the page wrote its hex digits in lower case
};

// "&#1054;", "&#x41E;", "&amp;" and the few other names a link may hold:
// the code point and the reference's length, or nothing.
std::optional<std::pair<char32_t, size_t>> ReadReference(BytesView s, size_t i) {
  if (i + 1 < s.size() && s[i + 1] == '#') {
    const bool hex = i + 2 < s.size() && (s[i + 2] | 0x20) == 'x';
    size_t k = i + (hex ? 3 : 2);
    char32_t cp = 0;
    const size_t digits_at = k;
    // Eight hex digits just fill 32 bits, so cp cannot overflow; a ninth digit stands where the
    // ';' must be and the reference is refused. For "&#x41E;" cp goes 4, 65, 1054, and the length
    // is 7.
    for (; k < s.size() && k - digits_at < 8; ++k) {
      const int d = HexValue(s[k]);
      if (d < 0 || (!hex && d > 9)) break;
      cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    if (k == digits_at || k >= s.size() || s[k] != ';') return std::nullopt;
    return std::make_pair(cp, k + 1 - i);
  }
  static constexpr std::pair<BytesView, char32_t> kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", 0xA0}};
  // The names include their ';', so "&amp" without one stays plain text. The added 1 is the '&'.
  for (const auto& [name, cp] : kNamed)
    if (s.compare(i + 1, name.size(), name) == 0) return std::make_pair(cp, name.size() + 1);
  return std::nullopt;
}

// "%D0%9E": one UTF-8 character in percent-escapes, its code point and length.
std::optional<std::pair<char32_t, size_t>> ReadEscapes(BytesView s, size_t i) {
  const auto byte_at = [&](size_t k) -> int {
    if (k + 2 >= s.size()) return -1;
    if (s[k] != '%' || HexValue(s[k + 1]) < 0 || HexValue(s[k + 2]) < 0) return -1;
    return HexValue(s[k + 1]) * 16 + HexValue(s[k + 2]);
  };
  const int first = byte_at(i);
  if (first < 0) return std::nullopt;
  const size_t n = first < 0x80             ? 1
                   : (first & 0xE0) == 0xC0 ? 2
                   : (first & 0xF0) == 0xE0 ? 3
                   : (first & 0xF8) == 0xF0 ? 4
                                            : 0;
  if (n == 0) return std::nullopt;
  // The mask keeps the lead byte's payload bits. For "%D0%9E", n is 2: 0xD0 & 0x1F is 0x10, and
  // the second byte makes it 0x10 << 6 | 0x1E = 0x41E, with a length of 6.
  char32_t cp = n == 1 ? static_cast<char32_t>(first) : static_cast<char32_t>(first & (0x7F >> n));
  for (size_t k = 1; k < n; ++k) {
    const int b = byte_at(i + 3 * k);
    if (b < 0 || (b & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | static_cast<char32_t>(b & 0x3F);
  }
  return std::make_pair(cp, 3 * n);
}

// The segment's characters as Windows-1251 bytes, and how each was
// written; false when one has no Windows-1251 form (no name of the run's
// can hold it).
bool Decode(BytesView seg, PageEncoding enc, Bytes& name, std::vector<Unit>& units) {
  name.clear();
  units.clear();
  for (size_t i = 0; i < seg.size();) {
    Unit u;
    std::optional<unsigned char> b;
    std::optional<std::pair<char32_t, size_t>> coded;
    if (seg[i] == '%' && (coded = ReadEscapes(seg, i))) {
      u.form = Unit::Percent;
      u.lower_hex = std::string_view(seg.data() + i, coded->second).find_first_of("abcdef") !=
                    std::string_view::npos;
    } else if (seg[i] == '&' && (coded = ReadReference(seg, i))) {
      u.form = Unit::Reference;
    }
    if (coded) {
      b = cp1251::FromUnicode(coded->first);
      u.len = coded->second;
    } else {
      // A '%' or '&' that starts no readable escape or reference also comes here and stands for
      // itself, so "100%.htm" can match a file of that name.
      const auto raw = static_cast<unsigned char>(seg[i]);
      u.len = 1;
      if (enc == PageEncoding::Win1251 || raw < 0x80) b = raw;
      else if (const unsigned char w = Koi8rToWin1251(raw)) b = w;
    }
    if (!b) return false;
    name += static_cast<char>(*b);
    // One unit for each byte of name, however many bytes the page spent on it: Respell pairs
    // units[k] with byte k of the disk name.
    units.push_back(u);
    i += u.len;
  }
  return true;
}

// The on-disk name written unit by unit in the forms the link used.
Bytes Respell(const std::vector<Unit>& units, BytesView disk, PageEncoding enc) {
  Bytes out;
  for (size_t k = 0; k < units.size(); ++k) {
    const Unit& u = units[k];
    const auto d = static_cast<unsigned char>(disk[k]);
    switch (u.form) {
      case Unit::Raw:
        if (enc == PageEncoding::Koi8r) out += Win1251ToKoi8r(d);
        else out += static_cast<char>(d);
        break;
      case Unit::Percent: {
        const char* digits = u.lower_hex ? "0123456789abcdef" : "0123456789ABCDEF";
        // Escapes are UTF-8 whatever the page's encoding, as ReadEscapes takes them, so one
        // Windows-1251 byte may become several: 0xCE gives "%D0%9E".
        for (const unsigned char c : cp1251::ToUtf8(BytesView(&disk[k], 1))) {
          out += '%';
          out += digits[c >> 4];
          out += digits[c & 15];
        }
        break;
      }
      case Unit::Reference:
        // Always decimal, even if the page used hex or a name, so the length can change: "&#x61;"
        // matched to a file "A" becomes "&#65;", one byte shorter.
        out += "&#" + std::to_string(static_cast<uint32_t>(cp1251::ToUnicode(d))) + ";";
        break;
    }
  }
  return out;
}

Bytes Parent(const Bytes& dir, const Bytes& root) {
  // Folders end in a separator. It is cut off first, or FolderOf would return the same folder
  // instead of the one above.
  if (dir.size() <= root.size()) return dir;  // a server's root has no parent
  return Bytes(FolderOf(BytesView(dir).substr(0, dir.size() - 1)));
}

}  // namespace

void DestinationNames::Listing::Add(BytesView name, bool folder) {
  if (names_.size() + name.size() > UINT32_MAX) return;  // past 4 GiB of names: not found
  const auto n = static_cast<uint32_t>(items_.size());
  // Taken before the name is appended, so the offset is where it will start. The folded copy grows
  // by the same number of bytes, which lets one offset and length serve both texts.
  items_.push_back(
      {static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size()), folder});
  names_ += name;
  upper_ += cp1251::Upper(name);
  by_name_.Add(Name(items_[n]), n, [this](uint32_t m) { return Name(items_[m]); });
  by_upper_.Add(Upper(items_[n]), n, [this](uint32_t m) { return Upper(items_[m]); });
}

std::optional<DestinationNames::Entry> DestinationNames::Listing::Exact(BytesView name) const {
  const Item* found = nullptr;
  by_name_.Probe(name, [&](uint32_t n) {
    if (Name(items_[n]) == name) found = &items_[n];
    return !found;
  });
  if (!found) return std::nullopt;
  return Entry{Bytes(Name(*found)), found->folder};
}

std::optional<DestinationNames::Entry> DestinationNames::Listing::Folded(BytesView upper) const {
  const Item* found = nullptr;
  bool several = false;
  by_upper_.Probe(upper, [&](uint32_t n) {
    if (Upper(items_[n]) != upper) return true;
    // With "Index.htm" and "INDEX.HTM" both on disk, a link to "index.htm" matches twice and gets
    // no entry; a link spelled exactly like either is found by Exact before this is asked.
    several = found != nullptr;  // two or more: no guess
    found = &items_[n];
    return !several;
  });
  if (!found || several) return std::nullopt;
  return Entry{Bytes(Name(*found)), found->folder};
}

std::optional<DestinationNames::Entry> DestinationNames::Find(const Bytes& folder,
                                                              const Bytes& name) {
  auto it = folders_.find(folder);
  if (it == folders_.end()) {
    Listing l;
    std::vector<DirEntry> entries;
    if (fs_.List(folder, entries))
      for (const DirEntry& e : entries) {
        // What is left out here is never found, so a link to it resolves to Nowhere.
        if (!e.convertible || e.name == "." || e.name == ".." ||
            (e.attributes & attr::kReparsePoint))
          continue;
        l.Add(e.name, attr::IsFolder(e.attributes));
      }
    // Kept even when the listing failed: the folder then counts as empty and is not read again for
    // each further link.
    it = folders_.emplace(folder, std::move(l)).first;
  }
  const Listing& l = it->second;
  // The exact name goes first, since it settles the case where several names differ only in letter
  // case. If that very path was passed over, the search ends without trying a folded match.
  if (std::optional<Entry> hit = l.Exact(name)) {
    if (!passed_over_.empty() && passed_over_.count(folder + name)) return std::nullopt;
    return hit;
  }
  std::optional<Entry> folded = l.Folded(cp1251::Upper(name));
  if (!folded) return std::nullopt;
  if (!passed_over_.empty() && passed_over_folded_.count(cp1251::Upper(folder + name)))
    return std::nullopt;
  return folded;
}

void DestinationNames::PassOver(const Bytes& path) {
  // Find tests these sets on each hit rather than filtering the listing, so a path can be passed
  // over even after its folder was listed.
  passed_over_.insert(path);
  passed_over_folded_.insert(cp1251::Upper(path));
}

// Walks the path with two results side by side: dir follows the names on disk, spelled follows the
// page's text. From "D/x/", with "D/img/A.gif" on disk, "../IMG/a.gif" moves dir to "D/" and then
// "D/img/", and gives the text "../img/A.gif" and the path "D/img/A.gif".
LinkOutcome ResolveLink(DestinationNames& names, BytesView value, PageEncoding encoding,
                        const Bytes& root, const Bytes& folder) {
  size_t b = 0, e = value.size();
  while (b < e && IsSpace(value[b])) ++b;  // browsers drop them too
  while (e > b && IsSpace(value[e - 1])) --e;
  const BytesView v = value.substr(b, e - b);
  if (v.empty() || v[0] == '#' || v[0] == '?' || NamesAnotherPlace(v)) return {};
  size_t path_end = 0;  // the query or the fragment starts; "&#" opens a reference
  while (path_end < v.size() && v[path_end] != '?' &&
         !(v[path_end] == '#' && (path_end == 0 || v[path_end - 1] != '&')))
    ++path_end;
  const BytesView path = v.substr(0, path_end);

  // path has at least one character here: an empty value and one starting with '?' or '#' have
  // already returned.
  Bytes dir = IsSeparator(path[0]) ? root : folder;
  Bytes spelled, name, last;
  std::vector<Unit> units;
  bool respelled = false;
  for (size_t i = 0;;) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    const BytesView seg = path.substr(i, j - i);
    const bool final = j == path.size();
    // Decoded only after the cut at separators, so an escaped slash does not split a segment,
    // while an escaped ".." still climbs.
    if (!Decode(seg, encoding, name, units)) return {LinkFate::Nowhere, {}, {}};
    last.clear();
    if (name == "..") {
      dir = Parent(dir, root);
      spelled += seg;
    } else if (name.empty() || name == ".") {
      spelled += seg;
    } else {
      const auto hit = names.Find(dir, name);
      // A file cannot stand in the middle of a path. The last segment may be a folder, with or
      // without a separator after it.
      if (!hit || (!final && !hit->folder)) return {LinkFate::Nowhere, {}, {}};
      if (hit->name == name) {
        spelled += seg;
      } else {
        spelled += Respell(units, hit->name, encoding);
        respelled = true;
      }
      // The disk's spelling goes into dir, so later segments are looked up under the real folder
      // name and each folder is listed under one key.
      if (final) last = hit->name;
      else dir += hit->name + '/';
    }
    if (final) break;
    spelled += path[j];
    i = j + 1;
  }
  LinkOutcome out{respelled ? LinkFate::Rewritten : LinkFate::Exact, {}, dir + last};
  // Only the path is replaced. The spaces around the link, its query and its fragment come back
  // byte for byte, because the caller overwrites the whole attribute value with this text.
  if (respelled) out.text = Cat(value.substr(0, b), spelled, value.substr(b + path.size()));
  return out;
}

}  // namespace ls
