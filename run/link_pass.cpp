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
    if (b >= 0x80) c = w ? static_cast<char>(w) : '?';
  }
  return out;
}

class PageLinks {
 public:
  PageLinks(RunState& st, Window& win, DestinationNames& names, LinkCounts& counts,
            BytesList& broken)
      : st_(st), win_(win), names_(names), counts_(counts), broken_(broken) {}

  void Check(const WrittenPage& page) {
    const std::optional<BytesView> read = Read(page.path);
    if (!read) {
      win_.AppendLog(Cat(page.path, " -> не удаётся прочитать файл, ссылки не проверены"_w));
      return;
    }
    const BytesView data = *read;
    enc_ = page.koi8r ? PageEncoding::Koi8r : PageEncoding::Win1251;
    path_ = &page.path;
    const std::vector<PageLink> links = FindPageLinks(data);
    const Bytes folder = StartFolder(data, links);
    Bytes out;
    size_t copied = 0;
    bool changed = false;
    for (const PageLink& link : links) {
      const BytesView value = data.substr(link.at, link.len);
      const LinkOutcome o = link.base ? Lookup(value, page_folder_) : Resolve(value, folder);
      if (Count(o, value) != LinkFate::Rewritten) continue;
      out.append(data.substr(copied, link.at - copied));
      out += o.text;
      copied = link.at + link.len;
      changed = true;
    }
    if (!changed) return;
    out.append(data.substr(copied));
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
    if (!size) return std::nullopt;
    if (*size > capacity_) {
      buffer_.reset(new char[*size]);
      capacity_ = *size;
    }
    const ssize_t got = f.ReadFull(buffer_.get(), *size);
    if (got < 0) return std::nullopt;
    return BytesView(buffer_.get(), static_cast<size_t>(got));
  }

  // The folder the page's relative links start from: its own, or its
  // <base href>'s. Empty when the base names another site (no link is
  // local then) or leads nowhere (every link does too).
  Bytes StartFolder(BytesView data, const std::vector<PageLink>& links) {
    page_folder_ = Bytes(FolderOf(*path_));
    base_ = BaseState::None;
    for (const PageLink& link : links) {
      if (!link.base) continue;
      const LinkOutcome o = Lookup(data.substr(link.at, link.len), page_folder_);
      if (o.fate == LinkFate::NotLocal) base_ = BaseState::OtherSite;
      else if (o.fate == LinkFate::Nowhere) base_ = BaseState::Broken;
      else return Bytes(FolderOf(o.path));
    }
    return page_folder_;
  }

  // ResolveLink, remembered: a site's pages repeat their links.
  const LinkOutcome& Lookup(BytesView value, const Bytes& folder) {
    key_.assign(folder);
    key_ += enc_ == PageEncoding::Koi8r ? '\1' : '\0';
    key_ += value;
    auto it = known_.find(key_);
    if (it == known_.end())
      it = known_.emplace(key_, ResolveLink(names_, value, enc_, st_.DestDir, folder)).first;
    return it->second;
  }

  LinkOutcome Resolve(BytesView value, const Bytes& folder) {
    if (base_ == BaseState::None) return Lookup(value, folder);
    // Against a base that is not there: only a link to another site stays one.
    LinkOutcome o = Lookup(value, page_folder_);
    if (o.fate == LinkFate::NotLocal) return o;
    return {base_ == BaseState::OtherSite ? LinkFate::NotLocal : LinkFate::Nowhere, {}, {}};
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
  std::unordered_map<Bytes, LinkOutcome> known_;
  Bytes key_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
};

}  // namespace

LinkCounts RunLinkPass(RunState& st, Window& win, BytesList& broken) {
  LinkCounts counts;
  DestinationNames names(st.Fs);
  PageLinks pages(st, win, names, counts, broken);
  for (const WrittenPage& page : st.WrittenPages) {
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
  st.Fs.WriteFile(st.DestDir + "links.txt", JoinList(broken));
}

}  // namespace ls
