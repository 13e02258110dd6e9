#include "run/links/link_pass.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/error.h"
#include "platform/text_lines.h"
#include "run/engine/koi8r.h"
#include "run/links/html_links.h"
#include "run/links/link_memo.h"
#include "run/links/link_target.h"
#include "state/failure_log.h"
#include "state/paths.h"

namespace ls {
namespace {

constexpr size_t kListPiece = 64 * 1024;

// A link appended to a run list, which is Windows-1251.
void AppendListed(Bytes& out, BytesView value, PageEncoding enc) {
  if (enc == PageEncoding::Win1251) {
    out += value;
    return;
  }
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    const unsigned char w = Koi8rToWin1251(b);
    out += b < 0x80 ? c : w ? static_cast<char>(w) : '?';
  }
}

class PageLinks {
 public:
  PageLinks(RunState& st, const RunRequest& req, ProgressView& view, DestinationNames& names,
            LinkCounts& counts, BrokenLinks& broken)
      : st_(st), req_(req), view_(view), names_(names), counts_(counts), broken_(broken) {}

  // The page st.WrittenPages holds at `number`.
  void Check(WrittenPage& page, uint64_t number) {
    enc_ = page.koi8r ? PageEncoding::Koi8r : PageEncoding::Win1251;
    path_ = &page.path;
    std::optional<BytesView> data;
    if (!page.scanned) {  // not found while written: read it now
      if (!(data = Read(page.path))) return;
      LinkScanner scanner;
      scanner.Feed(*data);
      scanner.Finish(page);
    }
    // Between pages, where no outcome is in use: a patch points into the memo.
    if (known_.Full()) known_.Forget();
    const Bytes folder = StartFolder(page);
    patches_.clear();
    for (size_t i = 0; i < page.links.size(); ++i) {
      const ScannedLink& link = page.links[i];
      const BytesView value = BytesView(page.values).substr(link.value_at, link.len);
      const LinkOutcome& o = link.base ? Lookup(value, page_folder_) : Resolve(value, folder);
      if (o.fate == LinkFate::Nowhere) broken_.Add(number, st_.WrittenPages.Intern(value));
      if (Count(o) == LinkFate::Rewritten) patches_.push_back({link.at, link.len, &o.text});
    }
    if (patches_.empty()) return;
    // A link spelled anew is almost always as long as it was: those bytes
    // alone are written.
    const bool same_length = std::all_of(patches_.begin(), patches_.end(),
                                         [](const Patch& p) { return p.text->size() == p.len; });
    if (same_length) {
      // Below the destination through no link, as every write of the run.
      WriteResult w = st_.Fs.OpenForUpdate(page.path, req_.DestDir);
      bool ok = bool(w.file);
      for (const Patch& p : patches_) ok = ok && w.file.WriteAt(p.at, *p.text);
      if (!ok || !w.file.Close()) WriteFailed();
      return;
    }
    if (!data && !(data = Read(page.path))) return;
    Bytes out;
    out.reserve(data->size());
    uint64_t copied = 0;
    for (const Patch& p : patches_) {
      if (p.at + p.len > data->size()) break;  // the page changed since it was written
      out.append(data->substr(copied, p.at - copied));
      out += *p.text;
      copied = p.at + p.len;
    }
    out.append(data->substr(copied));
    WriteResult w = st_.Fs.Create(page.path, req_.DestDir);
    if (!w.file || !w.file.WriteAll(out) || !w.file.Close()) WriteFailed();
  }

 private:
  // The whole page, into a buffer that every page reuses: a fresh buffer
  // per page would cost the system more than reading it.
  std::optional<BytesView> Read(const Bytes& path) {
    FileHandle f = st_.Fs.OpenReadableBelow(path, req_.DestDir).file;
    const std::optional<size_t> size = f ? f.Size() : std::nullopt;
    if (!size) return ReadFailed(path);
    if (*size > capacity_) {
      buffer_.reset(new char[*size]);
      capacity_ = *size;
    }
    const ssize_t got = f.ReadFull(buffer_.get(), *size);
    if (got < 0) return ReadFailed(path);
    return BytesView(buffer_.get(), static_cast<size_t>(got));
  }

  // Failures of the pass count as the run's failures; a broken link does
  // not: it is what the report is for.
  std::nullopt_t ReadFailed(const Bytes& path) {
    LogFailure(st_, view_, Cat(path, " -> не удаётся прочитать файл, ссылки не проверены"_w));
    return std::nullopt;
  }
  void WriteFailed() {
    LogFailure(st_, view_, Cat(*path_, " -> ошибка записи, файл записан не полностью"_w));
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
      if (o.fate == LinkFate::NotLocal) base_ = BaseState::OtherSite;
      else if (o.fate == LinkFate::Nowhere) base_ = BaseState::Broken;
      else return Bytes(FolderOf(o.path));
    }
    return page_folder_;
  }

  // ResolveLink, remembered: a site's pages repeat their links.
  const LinkOutcome& Lookup(BytesView value, const Bytes& folder) {
    // Keyed by a number for the folder: hashing its path for every link
    // would cost more than the lookup.
    if (folder != last_folder_) {
      last_folder_ = folder;
      last_id_ =
          folder_ids_.emplace(folder, static_cast<uint32_t>(folder_ids_.size())).first->second;
    }
    key_.assign(reinterpret_cast<const char*>(&last_id_), sizeof last_id_);
    key_ += enc_ == PageEncoding::Koi8r ? '\1' : '\0';
    key_ += value;
    const size_t hash = std::hash<BytesView>{}(key_);
    if (const LinkOutcome* known = known_.Find(key_, hash)) return *known;
    return known_.Add(key_, hash, ResolveLink(names_, value, enc_, req_.DestDir, folder));
  }

  const LinkOutcome& Resolve(BytesView value, const Bytes& folder) {
    static const LinkOutcome kNotLocal{LinkFate::NotLocal, {}, {}};
    static const LinkOutcome kNowhere{LinkFate::Nowhere, {}, {}};
    if (base_ == BaseState::None) return Lookup(value, folder);
    // Against a base that is not there: only a link to another site stays one.
    const LinkOutcome& o = Lookup(value, page_folder_);
    if (o.fate == LinkFate::NotLocal) return o;
    return base_ == BaseState::OtherSite ? kNotLocal : kNowhere;
  }

  LinkFate Count(const LinkOutcome& o) {
    switch (o.fate) {
      case LinkFate::NotLocal: break;
      case LinkFate::Exact: ++counts_.exact; break;
      case LinkFate::Rewritten: ++counts_.rewritten; break;
      case LinkFate::Nowhere: ++counts_.nowhere; break;
    }
    return o.fate;
  }

  enum class BaseState { None, OtherSite, Broken };

  RunState& st_;
  const RunRequest& req_;
  ProgressView& view_;
  DestinationNames& names_;
  LinkCounts& counts_;
  BrokenLinks& broken_;
  PageEncoding enc_ = PageEncoding::Win1251;
  const Bytes* path_ = nullptr;
  Bytes page_folder_;
  BaseState base_ = BaseState::None;
  struct Patch {
    uint64_t at;
    uint32_t len;
    const Bytes* text;  // in known_, whose outcomes stay where they are
  };
  std::vector<Patch> patches_;
  LinkMemo known_;
  std::unordered_map<Bytes, uint32_t> folder_ids_;
  Bytes last_folder_;
  uint32_t last_id_ = 0;
  Bytes key_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
};

}  // namespace

void BrokenLinks::Add(uint64_t page, uint32_t value) {
  packed_.PutNumber(page - last_page_);
  packed_.PutNumber(value);
  last_page_ = page;
  ++size_;
}

bool BrokenLinks::Reader::Next(uint64_t& page, uint32_t& value) {
  if (packed_.AtEnd()) return false;
  page = page_ += packed_.Number();
  value = static_cast<uint32_t>(packed_.Number());
  return true;
}

LinkCounts RunLinkPass(RunState& st, const RunRequest& req, ProgressView& view,
                       BrokenLinks& broken) {
  LinkCounts counts;
  DestinationNames names(st.Fs);
  for (const Bytes& twin : st.TwinsPassedOver) names.PassOver(MapToDest(req, twin));
  PageLinks pages(st, req, view, names, counts, broken);
  // One page unpacked at a time, into memory every page reuses.
  WrittenPageList::Reader written(st.WrittenPages);
  WrittenPage page;
  for (uint64_t i = 0; written.Next(page); ++i) {
    view.PumpEvents();
    if (st.StopFlag) break;
    view.SetCurrentActionLine(Cat("Проверяются ссылки в файле "_w, cp1251::Upper(page.path)));
    pages.Check(page, i);
  }
  return counts;
}

void ReportLinks(RunState& st, const RunRequest& req, ProgressView& view, const LinkCounts& counts,
                 const BrokenLinks& broken) {
  view.AppendLog("  ");
  view.AppendLog(Bytes("=== Ссылки на страницы и файлы сайта ==="_w));
  view.AppendLog("  ");
  view.AppendLog(Cat("Ссылок, ведущих точно на файл: "_w, std::to_string(counts.exact)));
  view.AppendLog(
      Cat("Ссылок, исправленных по написанию имён на диске: "_w, std::to_string(counts.rewritten)));
  view.AppendLog(Cat("Ссылок, не ведущих ни на один файл: "_w, std::to_string(counts.nowhere),
                     " (links.txt)"));
  const Bytes list = req.DestDir + "links.txt";
  WriteResult out = st.Fs.Create(list, req.DestDir);
  if (!out.file) throw PlatformError::CannotCreate(list, out.error, out.refusal);
  // Written a piece at a time: the whole list may run to many megabytes.
  Bytes piece;
  const auto flush = [&] {
    if (!out.file.WriteAll(piece)) throw PlatformError::UnableToWrite(list, errno);
    piece.clear();
  };
  // The broken links are in the order of their pages: one reading of the
  // pages finds each link's page.
  WrittenPageList::Reader written(st.WrittenPages);
  WrittenPage page;
  uint64_t pages_read = 0, number = 0;
  uint32_t value = 0;
  for (BrokenLinks::Reader links(broken); links.Next(number, value);) {
    while (pages_read <= number && written.Next(page)) ++pages_read;
    piece += page.path;
    piece += " -> ";
    AppendListed(piece, st.WrittenPages.Value(value),
                 page.koi8r ? PageEncoding::Koi8r : PageEncoding::Win1251);
    piece += "\r\n";
    if (piece.size() >= kListPiece) flush();
  }
  flush();
  if (!out.file.Close()) throw PlatformError::UnableToWrite(list, errno);
}

}  // namespace ls
