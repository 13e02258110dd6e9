/*
 * Collects a page's URLs in one forward walk from '<' to '<'. Run decides by the byte after '<'
 * whether to skip a construct or to read a start tag; StartTag gathers the tag's attributes first
 * and has them reported only once its '>' is found. Attributes are views and offsets into the
 * page, so its bytes must stay in place during the scan, while the links returned are offsets
 * alone. A tokenizer serves one page, as Run gives its list away.
 */
#include "run/html_links.h"

#include <cstring>

namespace ls {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool IsAsciiLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

// The second argument must be in lower case already, since only the first is folded; bytes outside
// A-Z compare as they are.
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

struct Attribute {
  BytesView name;
  size_t at = 0, len = 0;  // the value
  bool has_value = false;
};

class Tokenizer {
 public:
  explicit Tokenizer(BytesView page) : p_(page) {}

  std::vector<PageLink> Run() {
    size_t i = 0;
    bool have_base = false;
    while (i < p_.size()) {
      const void* lt = std::memchr(p_.data() + i, '<', p_.size() - i);
      if (!lt) break;
      i = static_cast<size_t>(static_cast<const char*>(lt) - p_.data()) + 1;
      if (i >= p_.size()) break;
      const char c = p_[i];
      if (c == '!' && p_.compare(i, 3, "!--") == 0) {
        // i stands on '!', so the search begins past "!--"; a comment that is never closed
        // swallows the rest of the page.
        i = Find("-->", i + 3, 3);
      } else if (c == '!' || c == '?' || c == '/') {
        i = Find(">", i, 1);  // doctype, processing instruction, end tag
      } else if (IsAsciiLetter(c)) {
        i = StartTag(i, have_base);
      }
    }
    return std::move(links_);
  }

 private:
  // The position after `what` found from `from`, or the page's end.
  size_t Find(BytesView what, size_t from, size_t len) const {
    const size_t k = p_.find(what, from);
    return k == BytesView::npos ? p_.size() : k + len;
  }

  size_t StartTag(size_t i, bool& have_base) {
    const size_t name_at = i;
    while (i < p_.size() && !IsSpace(p_[i]) && p_[i] != '/' && p_[i] != '>') ++i;
    const BytesView tag = p_.substr(name_at, i - name_at);
    attrs_.clear();
    for (;;) {
      while (i < p_.size() && (IsSpace(p_[i]) || p_[i] == '/')) ++i;
      if (i >= p_.size()) return i;  // an unfinished tag is no tag
      if (p_[i] == '>') break;
      i = ReadAttribute(i);
    }
    ++i;
    Report(tag, have_base);
    if (IsRawTextElement(tag)) i = SkipRawText(tag, i);
    return i;
  }

  size_t ReadAttribute(size_t i) {
    Attribute a;
    const size_t name_at = i++;  // a name may start with '='
    while (i < p_.size() && !IsSpace(p_[i]) && p_[i] != '/' && p_[i] != '>' && p_[i] != '=') ++i;
    a.name = p_.substr(name_at, i - name_at);
    // Blanks may stand between the name and '='. k looks ahead for it, and i stays at the name's
    // end when there is none, which leaves an attribute without a value.
    size_t k = i;
    while (k < p_.size() && IsSpace(p_[k])) ++k;
    if (k < p_.size() && p_[k] == '=') {
      i = k + 1;
      while (i < p_.size() && IsSpace(p_[i])) ++i;
      a.has_value = true;
      if (i < p_.size() && (p_[i] == '"' || p_[i] == '\'')) {
        const char quote = p_[i++];
        const size_t end = p_.find(quote, i);
        // Returning the page's end makes StartTag drop the whole tag, with the attributes already
        // read.
        if (end == BytesView::npos) return p_.size();
        // For <a href="x.htm"> at the page's start, at is 9, len is 5 and i ends on the '>' at 15.
        a.at = i;
        a.len = end - i;
        i = end + 1;
      } else {
        // A '/' does not end an unquoted value, so href=a/b.htm is taken whole.
        a.at = i;
        while (i < p_.size() && !IsSpace(p_[i]) && p_[i] != '>') ++i;
        a.len = i - a.at;
      }
    }
    attrs_.push_back(a);
    return i;
  }

  void Report(BytesView tag, bool& have_base) {
    const bool base = EqualsLower(tag, "base");
    const bool meta = EqualsLower(tag, "meta");
    for (const Attribute& a : attrs_) {
      if (!a.has_value) continue;
      // http-equiv may come after content, so this needs the tag's attributes to be all read
      // before the first is judged.
      if (meta && EqualsLower(a.name, "content") && IsRefresh()) {
        ReportRefresh(a);
      } else if (IsUrlAttribute(a.name)) {
        // Later base hrefs are reported as ordinary links; have_base lives in Run and so holds
        // across tags.
        const bool is_base = base && !have_base && EqualsLower(a.name, "href");
        have_base = have_base || is_base;
        links_.push_back({a.at, a.len, is_base});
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
    // "url" is a prefix only with '=' after it: in "0; urls.htm" i stays at 3 and the URL is
    // urls.htm.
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
      if (close != BytesView::npos) end = close;
    }
    while (end > i && IsSpace(v[end - 1])) --end;
    // Adding a.at turns an offset in the value into one in the page. "5; url=page.htm" gives i 7
    // and end 15, so 8 bytes; a bare delay such as "5" leaves nothing to report.
    if (end > i) links_.push_back({a.at + i, end - i, false});
  }

  // The position after the element's end tag "</name", or the page's end.
  size_t SkipRawText(BytesView tag, size_t i) const {
    for (;;) {
      const size_t k = p_.find("</", i);
      if (k == BytesView::npos) return p_.size();
      const size_t after = k + 2 + tag.size();
      // The byte after the name must end it: "</scripts>" does not close a script element.
      if (after <= p_.size() && EqualsLower(p_.substr(k + 2, tag.size()), LowerCopy(tag)) &&
          (after == p_.size() || IsSpace(p_[after]) || p_[after] == '>' || p_[after] == '/'))
        return k;
      i = k + 2;
    }
  }

  static Bytes LowerCopy(BytesView s) {
    Bytes out(s);
    for (char& c : out) c = Lower(c);
    return out;
  }

  BytesView p_;
  std::vector<Attribute> attrs_;
  std::vector<PageLink> links_;
};

}  // namespace

std::vector<PageLink> FindPageLinks(BytesView page) { return Tokenizer(page).Run(); }

}  // namespace ls
