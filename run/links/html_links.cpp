#include "run/links/html_links.h"

#include <algorithm>
#include <cstring>

namespace ls {
namespace {

constexpr size_t kNone = BytesView::npos;
// A tag still unfinished after this many bytes (an unclosed quote) ends
// the page's links: carrying it on would make every piece cost more.
constexpr size_t kLongestTag = size_t{1} << 20;
// How much of a piece is joined to the construct the previous piece cut,
// before the whole piece is.
constexpr size_t kJoinHead = 4096;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool IsAsciiLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

bool EqualsLower(BytesView s, BytesView lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (Lower(s[i]) != lower[i]) return false;
  return true;
}

bool IsUrlAttribute(BytesView name) {
  static constexpr BytesView kNames[] = {"href",     "src",    "action",   "background", "data",
                                         "longdesc", "usemap", "codebase", "cite"};
  for (const BytesView n : kNames)
    if (EqualsLower(name, n)) return true;
  return false;
}

// Elements whose content is text up to their end tag, never markup.
bool IsRawTextElement(BytesView name) {
  static constexpr BytesView kNames[] = {"script", "style",  "xmp",     "textarea",
                                         "title",  "iframe", "noembed", "noframes"};
  for (const BytesView n : kNames)
    if (EqualsLower(name, n)) return true;
  return false;
}

Bytes LowerCopy(BytesView s) {
  Bytes out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

struct Attribute {
  BytesView name;
  size_t at = 0, len = 0;  // the value
  bool has_value = false;
};

}  // namespace

// One scan of a buffer: the states of LinkScanner, the tags and their
// attributes.
class Tokenizer {
 public:
  Tokenizer(LinkScanner& s, BytesView buf, bool final) : s_(s), p_(buf), final_(final) {}

  size_t Run() {
    size_t i = 0;
    for (;;) {
      switch (s_.state_) {
        case LinkScanner::State::Done: return p_.size();
        case LinkScanner::State::Comment: {
          const size_t k = p_.find("-->", i);
          if (k == kNone)
            return final_ ? p_.size() : std::max(i, p_.size() - std::min<size_t>(p_.size(), 2));
          i = k + 3;
          s_.state_ = LinkScanner::State::Text;
          continue;
        }
        case LinkScanner::State::Bogus: {  // doctype, end tag, processing instruction
          const size_t k = p_.find('>', i);
          if (k == kNone) return p_.size();
          i = k + 1;
          s_.state_ = LinkScanner::State::Text;
          continue;
        }
        case LinkScanner::State::RawText: {
          size_t resume = 0;
          const size_t k = RawTextEnd(i, resume);
          if (k == kNone) return resume;
          i = k;
          s_.state_ = LinkScanner::State::Text;
          continue;
        }
        case LinkScanner::State::Text: break;
      }
      const void* lt = std::memchr(p_.data() + i, '<', p_.size() - i);
      if (!lt) return p_.size();
      const size_t at = static_cast<size_t>(static_cast<const char*>(lt) - p_.data());
      if (p_.size() - at < 4 && !final_) return at;  // "<!--" may be cut
      if (at + 1 >= p_.size()) return p_.size();
      const char c = p_[at + 1];
      if (c == '!' && p_.compare(at + 1, 3, "!--") == 0) {
        i = at + 4;
        s_.state_ = LinkScanner::State::Comment;
      } else if (c == '!' || c == '?' || c == '/') {
        i = at + 2;
        s_.state_ = LinkScanner::State::Bogus;
      } else if (IsAsciiLetter(c)) {
        i = StartTag(at + 1);
        if (i == kNone) {
          if (final_ || p_.size() - at > kLongestTag) s_.state_ = LinkScanner::State::Done;
          return final_ || p_.size() - at > kLongestTag ? p_.size() : at;
        }
      } else {
        i = at + 1;
      }
    }
  }

 private:
  // The position of the raw text's end tag "</name", or kNone with where
  // to go on from in `resume`.
  size_t RawTextEnd(size_t i, size_t& resume) const {
    const BytesView tag = s_.raw_tag_;
    for (;;) {
      const size_t k = p_.find("</", i);
      if (k == kNone) {
        resume = final_ ? p_.size() : std::max(i, p_.size() - std::min<size_t>(p_.size(), 1));
        return kNone;
      }
      const size_t after = k + 2 + tag.size();
      if (after >= p_.size() && !final_) {
        resume = k;
        return kNone;
      }
      if (after <= p_.size() && EqualsLower(p_.substr(k + 2, tag.size()), tag) &&
          (after == p_.size() || IsSpace(p_[after]) || p_[after] == '>' || p_[after] == '/'))
        return k;
      i = k + 2;
    }
  }

  // The position after the tag, or kNone when the buffer ends inside it.
  size_t StartTag(size_t i) {
    const size_t name_at = i;
    while (i < p_.size() && !IsSpace(p_[i]) && p_[i] != '/' && p_[i] != '>') ++i;
    const BytesView tag = p_.substr(name_at, i - name_at);
    attrs_.clear();
    for (;;) {
      while (i < p_.size() && (IsSpace(p_[i]) || p_[i] == '/')) ++i;
      if (i >= p_.size()) return kNone;
      if (p_[i] == '>') break;
      i = ReadAttribute(i);
      if (i == kNone) return kNone;
    }
    Report(tag);
    if (IsRawTextElement(tag)) {
      s_.state_ = LinkScanner::State::RawText;
      s_.raw_tag_ = LowerCopy(tag);
    }
    return i + 1;
  }

  size_t ReadAttribute(size_t i) {
    Attribute a;
    const size_t name_at = i++;  // a name may start with '='
    while (i < p_.size() && !IsSpace(p_[i]) && p_[i] != '/' && p_[i] != '>' && p_[i] != '=') ++i;
    a.name = p_.substr(name_at, i - name_at);
    size_t k = i;
    while (k < p_.size() && IsSpace(p_[k])) ++k;
    if (k >= p_.size()) return kNone;
    if (p_[k] == '=') {
      i = k + 1;
      while (i < p_.size() && IsSpace(p_[i])) ++i;
      if (i >= p_.size()) return kNone;
      a.has_value = true;
      if (p_[i] == '"' || p_[i] == '\'') {
        const char quote = p_[i++];
        const size_t end = p_.find(quote, i);
        if (end == kNone) return kNone;
        a.at = i;
        a.len = end - i;
        i = end + 1;
      } else {
        a.at = i;
        while (i < p_.size() && !IsSpace(p_[i]) && p_[i] != '>') ++i;
        if (i >= p_.size()) return kNone;
        a.len = i - a.at;
      }
    }
    attrs_.push_back(a);
    return i;
  }

  void Report(BytesView tag) {
    const bool base = EqualsLower(tag, "base");
    const bool meta = EqualsLower(tag, "meta");
    for (const Attribute& a : attrs_) {
      if (!a.has_value) continue;
      if (meta && EqualsLower(a.name, "content") && IsRefresh()) {
        ReportRefresh(a);
      } else if (IsUrlAttribute(a.name)) {
        const bool is_base = base && !s_.have_base_ && EqualsLower(a.name, "href");
        s_.have_base_ = s_.have_base_ || is_base;
        s_.Add(p_, a.at, a.len, is_base);
      }
    }
  }

  bool IsRefresh() const {
    for (const Attribute& a : attrs_)
      if (a.has_value && EqualsLower(a.name, "http-equiv") &&
          EqualsLower(p_.substr(a.at, a.len), "refresh"))
        return true;
    return false;
  }

  // "5; url=page.htm", "0;URL='page.htm'", "3, page.htm": the URL after the
  // delay, as browsers read it.
  void ReportRefresh(const Attribute& a) {
    const BytesView v = p_.substr(a.at, a.len);
    size_t i = 0;
    while (i < v.size() && IsSpace(v[i])) ++i;
    while (i < v.size() && ((v[i] >= '0' && v[i] <= '9') || v[i] == '.')) ++i;
    while (i < v.size() && IsSpace(v[i])) ++i;
    if (i < v.size() && (v[i] == ';' || v[i] == ',')) ++i;
    while (i < v.size() && IsSpace(v[i])) ++i;
    if (v.size() - i >= 3 && EqualsLower(v.substr(i, 3), "url")) {
      size_t k = i + 3;
      while (k < v.size() && IsSpace(v[k])) ++k;
      if (k < v.size() && v[k] == '=') {
        i = k + 1;
        while (i < v.size() && IsSpace(v[i])) ++i;
      }
    }
    size_t end = v.size();
    if (i < v.size() && (v[i] == '"' || v[i] == '\'')) {
      const size_t close = v.find(v[i], i + 1);
      ++i;
      if (close != kNone) end = close;
    }
    while (end > i && IsSpace(v[end - 1])) --end;
    if (end > i) s_.Add(p_, a.at + i, end - i, false);
  }

  LinkScanner& s_;
  BytesView p_;
  bool final_;
  std::vector<Attribute> attrs_;
};

size_t LinkScanner::Scan(BytesView buf, bool final) { return Tokenizer(*this, buf, final).Run(); }

void LinkScanner::Add(BytesView buf, size_t at, size_t len, bool base) {
  links_.push_back(
      {base_ + at, static_cast<uint32_t>(len), static_cast<uint32_t>(values_.size()), base});
  values_.append(buf.substr(at, len));
}

void LinkScanner::Feed(BytesView piece) {
  if (piece.empty()) return;
  if (!pending_.empty()) {
    // Only the construct cut at the piece's start is put together, from a
    // short head of the piece: copying every piece whole to join it would
    // cost as much as scanning it.
    const size_t old = pending_.size();
    const size_t head = std::min(piece.size(), kJoinHead);
    pending_.append(piece.substr(0, head));
    const size_t done = Scan(pending_, false);
    if (done < old || head == piece.size()) {
      pending_.erase(0, done);
      base_ += done;
      if (head == piece.size()) return;
      // Still cut after the head: the rest of the piece joins it.
      pending_.append(piece.substr(head));
      const size_t more = Scan(pending_, false);
      pending_.erase(0, more);
      base_ += more;
      return;
    }
    pending_.clear();
    base_ += done;
    piece.remove_prefix(done - old);  // the rest is scanned where it lies
  }
  const size_t done = Scan(piece, false);
  pending_.assign(piece.substr(done));
  base_ += done;
}

void LinkScanner::Finish(WrittenPage& page) {
  if (!pending_.empty()) Scan(pending_, true);
  page.scanned = !abandoned_;
  // Copied at their size, the scanner's own kept for the next page: growing
  // fresh ones for every page costs more than the scan.
  page.links.assign(links_.begin(), links_.end());
  page.values.assign(values_);
  Reset();
}

void LinkScanner::Reset() {
  links_.clear();
  values_.clear();
  pending_.clear();
  raw_tag_.clear();
  state_ = State::Text;
  have_base_ = false;
  abandoned_ = false;
  base_ = 0;
}

}  // namespace ls
