/*
 * Corrects the links of the pages a run wrote, one page at a time, and counts how they fare. Check
 * settles the folder a page's links start from, resolves them through a cache shared by the pages,
 * notes the replacements and only then writes the file anew. A page whose links were gathered
 * while it was written is read only if something in it must change. RunLinkPass yields the counts
 * and the broken links, which ReportLinks puts in the log and in links.txt.
 */
#include "run/link_pass.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/text_lines.h"
#include "run/html_links.h"
#include "run/koi8r.h"
#include "run/link_target.h"
#include "state/paths.h"

namespace ls {
namespace {

// A link for the run lists, which are Windows-1251.
Bytes ListedLink(BytesView value, PageEncoding enc) {
  Bytes out(value);
  if (enc == PageEncoding::Win1251) return out;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    const unsigned char w = Koi8rToWin1251(b);
    // A 0 from the mapping is taken as no counterpart and listed as '?'; ASCII bytes stay as they
    // are.
    if (b >= 0x80) c = w ? static_cast<char>(w) : '?';
  }
  return out;
}

class PageLinks {
 public:
  PageLinks(RunState& st, Window& win, DestinationNames& names, LinkCounts& counts,
            BytesList& broken)
      : st_(st), win_(win), names_(names), counts_(counts), broken_(broken) {}

  void Check(WrittenPage& page) {
    enc_ = page.koi8r ? PageEncoding::Koi8r : PageEncoding::Win1251;
    path_ = &page.path;
    std::optional<BytesView> data;
    if (!page.scanned) {  // not found while written: read it now
      if (!(data = Read(page.path))) return;
      LinkScanner scanner;
      scanner.Feed(*data);
      scanner.Finish(page);
    }
    // Must come before the loop: it sets page_folder_ and base_ for this page, and Resolve goes by
    // both.
    const Bytes folder = StartFolder(page);
    patches_.clear();
    for (const ScannedLink& link : page.links) {
      const BytesView value = BytesView(page.values).substr(link.value_at, link.len);
      // The base's own URL starts from the page's folder, not from the folder it sets for the
      // other links.
      const LinkOutcome& o = link.base ? Lookup(value, page_folder_) : Resolve(value, folder);
      if (Count(o, value) == LinkFate::Rewritten) patches_.push_back({link.at, link.len, &o.text});
    }
    if (patches_.empty() || (!data && !(data = Read(page.path)))) return;
    Bytes out;
    out.reserve(data->size());
    uint64_t copied = 0;
    // Patches follow the order of page.links and must ascend without overlap, or p.at - copied
    // would wrap. A patch at 40 of length 8 copies what lies before 40, adds its text and goes on
    // from 48, however long the text is.
    for (const Patch& p : patches_) {
      if (p.at + p.len > data->size()) break;  // the page changed since it was written
      out.append(data->substr(copied, p.at - copied));
      out += *p.text;
      copied = p.at + p.len;
    }
    out.append(data->substr(copied));
    FileHandle w = st_.Fs.Create(page.path);
    if (!w || !w.WriteAll(out) || !w.Close())
      win_.AppendLog(Cat(page.path, " -> ошибка записи, файл записан не полностью"_w));
  }

 private:
  // The whole page, into a buffer that every page reuses: a fresh buffer
  // per page would cost the system more than reading it.
  std::optional<BytesView> Read(const Bytes& path) {
    FileHandle f = st_.Fs.OpenRead(path);
    const std::optional<size_t> size = f ? f.Size() : std::nullopt;
    if (!size) {
      win_.AppendLog(Cat(path, " -> не удаётся прочитать файл, ссылки не проверены"_w));
      return std::nullopt;
    }
    if (*size > capacity_) {
      buffer_.reset(new char[*size]);
      capacity_ = *size;
    }
    const ssize_t got = f.ReadFull(buffer_.get(), *size);
    if (got < 0) {
      win_.AppendLog(Cat(path, " -> не удаётся прочитать файл, ссылки не проверены"_w));
      return std::nullopt;
    }
    // The view covers what was really read, which may be less than the size asked for, and holds
    // only until the next Read.
    return BytesView(buffer_.get(), static_cast<size_t>(got));
  }

  // The folder the page's relative links start from: its own, or its
  // <base href>'s. Empty when the base names another site (no link is
  // local then) or leads nowhere (every link does too).
  Bytes StartFolder(const WrittenPage& page) {
    page_folder_ = Bytes(FolderOf(*path_));
    base_ = BaseState::None;
    for (const ScannedLink& link : page.links) {
      if (!link.base) continue;
      const LinkOutcome& o =
          Lookup(BytesView(page.values).substr(link.value_at, link.len), page_folder_);
      // In these two cases the page's own folder is returned below, and base_ tells Resolve how to
      // treat the links.
      if (o.fate == LinkFate::NotLocal) base_ = BaseState::OtherSite;
      else if (o.fate == LinkFate::Nowhere) base_ = BaseState::Broken;
      else return Bytes(FolderOf(o.path));
    }
    return page_folder_;
  }

  // ResolveLink, remembered: a site's pages repeat their links.
  const LinkOutcome& Lookup(BytesView value, const Bytes& folder) {
    // The byte between folder and value marks where the folder ends and keeps the encodings apart,
    // as the same bytes spell different letters in each. st_.DestDir is not in the key, so results
    // hold only while it stays the same.
    key_.assign(folder);
    key_ += enc_ == PageEncoding::Koi8r ? '\1' : '\0';
    key_ += value;
    auto it = known_.find(key_);
    if (it == known_.end())
      it = known_.emplace(key_, ResolveLink(names_, value, enc_, st_.DestDir, folder)).first;
    return it->second;
  }

  const LinkOutcome& Resolve(BytesView value, const Bytes& folder) {
    static const LinkOutcome kNotLocal{LinkFate::NotLocal, {}, {}};
    static const LinkOutcome kNowhere{LinkFate::Nowhere, {}, {}};
    if (base_ == BaseState::None) return Lookup(value, folder);
    // Against a base that is not there: only a link to another site stays one.
    const LinkOutcome& o = Lookup(value, page_folder_);
    if (o.fate == LinkFate::NotLocal) return o;
    // The lookup from the page's own folder served just to learn whether the link is local; a
    // local one takes its fate from the base.
    return base_ == BaseState::OtherSite ? kNotLocal : kNowhere;
  }

  LinkFate Count(const LinkOutcome& o, BytesView value) {
    switch (o.fate) {
      case LinkFate::NotLocal: break;
      case LinkFate::Exact: ++counts_.exact; break;
      case LinkFate::Rewritten: ++counts_.rewritten; break;
      case LinkFate::Nowhere:
        ++counts_.nowhere;
        broken_.push_back(Cat(*path_, " -> ", ListedLink(value, enc_)));
        break;
    }
    return o.fate;
  }

  enum class BaseState { None, OtherSite, Broken };

  RunState& st_;
  Window& win_;
  DestinationNames& names_;
  LinkCounts& counts_;
  BytesList& broken_;
  PageEncoding enc_ = PageEncoding::Win1251;
  const Bytes* path_ = nullptr;
  Bytes page_folder_;
  BaseState base_ = BaseState::None;
  struct Patch {
    uint64_t at;
    uint32_t len;
    const Bytes* text;  // in known_, whose elements stay where they are
  };
  std::vector<Patch> patches_;
  std::unordered_map<Bytes, LinkOutcome> known_;
  Bytes key_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
};

}  // namespace

LinkCounts RunLinkPass(RunState& st, Window& win, BytesList& broken) {
  LinkCounts counts;
  DestinationNames names(st.Fs);
  // One object for the whole pass, so that the pages share its cache and its read buffer.
  PageLinks pages(st, win, names, counts, broken);
  for (WrittenPage& page : st.WrittenPages) {
    // Events are handled before the flag is tested, so a stop asked for by then ends the pass
    // before the next page; a page once begun is finished.
    win.PumpEvents();
    if (st.StopFlag) break;
    win.SetCurrentActionLine(Cat("Проверяются ссылки в файле "_w, cp1251::Upper(page.path)));
    pages.Check(page);
  }
  return counts;
}

void ReportLinks(RunState& st, Window& win, const LinkCounts& counts, const BytesList& broken) {
  win.AppendLog("  ");
  win.AppendLog(Bytes("=== Ссылки на страницы и файлы сайта ==="_w));
  win.AppendLog("  ");
  win.AppendLog(Cat("Ссылок, ведущих точно на файл: "_w, std::to_string(counts.exact)));
  win.AppendLog(
      Cat("Ссылок, исправленных по написанию имён на диске: "_w, std::to_string(counts.rewritten)));
  win.AppendLog(Cat("Ссылок, не ведущих ни на один файл: "_w, std::to_string(counts.nowhere),
                    " (links.txt)"));
  // No separator is added here, so DestDir must end with one. The call is made for an empty list
  // too.
  st.Fs.WriteFile(st.DestDir + "links.txt", JoinList(broken));
}

}  // namespace ls
