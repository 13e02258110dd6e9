/*
 * Runs a page through the markup replacement byte by byte, and through the real engine on the same
 * case, so that tests can compare output, trace and stop state. ReferenceReplaceStage walks the
 * source folder and passes the chosen pages to ReferenceFileCopyAndReplaceMarkup, which reads a
 * page whole, runs ReferenceByteLoop and writes the results at the end. RunReferenceLoop and
 * RunEngineLoop skip the files and work in memory. The markup table must be filled and completed
 * first, since matching relies on lower-cased sources and their lengths.
 */
#include "support/reference_engine.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "run/engine/koi8r.h"
#include "run/engine/markup_engine.h"
#include "run/passes/walk.h"
#include "state/paths.h"
#include "support/engine_trace.h"

namespace ls::test {
namespace {

bool CaseEqual(BytesView a, BytesView b) {
  return a.size() == b.size() && cp1251::Upper(a) == cp1251::Upper(b);
}

// A letter is a byte whose two cases differ in Windows-1251, so Cyrillic letters count too, while
// '-' and '.' end a name.
bool NameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= '0' && b <= '9') || b == '_' || cp1251::Upper(b) != cp1251::Lower(b);
}

// The run of bytes a match at p belongs to starts after the nearest quote,
// blank, '=', '(' or angle bracket among the 2048 bytes before it, or at
// the page's start when that is nearer; otherwise it is text.
bool InOtherSiteUrl(BytesView page, size_t p) {
  const Bytes delimiters = "\"' \t\r\n\f=(<>";
  size_t start = p;
  while (start > 0 && p - start < 2048 && delimiters.find(page[start - 1]) == Bytes::npos) --start;
  if (start > 0 && p - start == 2048) return false;
  const BytesView run = page.substr(start, p - start);
  if (run.starts_with("//")) return true;
  const size_t colon = run.find(':');
  if (colon == BytesView::npos || !std::isalpha(static_cast<unsigned char>(run[0]))) return false;
  for (const char c : run.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  return true;
}

// A page-name row matches only as a whole name outside links to other sites.
bool NameFits(const MarkupRow& row, BytesView page, size_t p) {
  if (row.kind != RowKind::FileName) return true;
  const size_t after = p + static_cast<size_t>(row.len_src);
  if (p > 0 && NameByte(page[p - 1])) return false;
  if (after < page.size() && NameByte(page[after])) return false;
  return !InOtherSiteUrl(page, p);
}

// Row i matches at the start of a window of r bytes.
bool RowMatches(const RunState& st, const RunRequest& req, size_t i, const unsigned char* window,
                int32_t r, BytesView src_path) {
  const int32_t len = st.Markup[i].len_src;
  const Bytes& src = st.Markup[i].src;
  // Refusing a length of 0 keeps the byte loop moving, as it advances by the length of the matched
  // row.
  if (len <= 0 || len > r || static_cast<size_t>(len) > src.size()) return false;
  if (cp1251::Lower(window[0]) != static_cast<unsigned char>(src[0])) return false;
  Bytes lowered(reinterpret_cast<const char*>(window), static_cast<size_t>(len));
  lowered = cp1251::Lower(lowered);
  if (!EqualPrefix(lowered, src, len)) return false;
  // On the start page itself, a row naming that page is passed over, with case ignored: in
  // /site/START.HTM the row start.htm changes nothing.
  return !(CaseEqual(src_path, req.StartPage) && CaseEqual(src, FileNameOf(src_path)));
}

Bytes Replacement(const RunState& st, size_t v, size_t i) {
  const MarkupRow& row = st.Markup[i];
  const Bytes* cols[3] = {&row.trn, &row.koi, &row.mac};
  const int32_t lens[3] = {row.len_trn, row.len_koi, row.len_mac};
  const Bytes& rep = *cols[v];
  // The column's stored length decides how much is used, held within the text: 9 for a text of 5
  // bytes gives 5, and -1 gives nothing.
  const int32_t len = std::clamp<int32_t>(lens[v], 0, static_cast<int32_t>(rep.size()));
  return rep.substr(0, static_cast<size_t>(len));
}

// A page handed over in reads of the given sizes, as a pipe might.
class ChoppedSource : public PageSource {
 public:
  ChoppedSource(BytesView data, const std::vector<size_t>& sizes) : data_(data), sizes_(sizes) {}
  ssize_t Read(char* buf, size_t n) override {
    // Sizes {3, 1} split a 6-byte page into reads of 3, 1 and 2, then 0 for the end. A size of 0
    // is raised to 1, so that it cannot pass for the end.
    if (!sizes_.empty()) n = std::min(n, std::max<size_t>(1, sizes_[next_++ % sizes_.size()]));
    n = std::min(n, data_.size());
    std::copy_n(data_.data(), n, buf);
    data_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }

 private:
  BytesView data_;
  const std::vector<size_t>& sizes_;
  size_t next_ = 0;
};

class StringSink : public VariantSink {
 public:
  explicit StringSink(Bytes& out) : out_(out) {}
  bool Write(BytesView data) override {
    out_ += data;
    return true;
  }

 private:
  Bytes& out_;
};

void PrepareLoop(RunState& st, RunRequest& req, TraceView& view, const LoopCase& c) {
  SetMarkupTable(st, c.rows);
  req.StartPage = c.start_page;
  view.stop_at_delay = c.stop_at_delay;
}

Bytes ReadAll(RunState& st, const Bytes& path) {
  FileHandle f = st.Fs.OpenRead(path);
  Bytes data;
  char buf[4096];
  // A failed read ends the loop like the end of the file, keeping the bytes read so far.
  for (ssize_t n; f && (n = f.Read(buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
  return data;
}

}  // namespace

void SetMarkupTable(RunState& st, const std::vector<MarkupRow>& rows) {
  st.Markup.Clear();
  for (const MarkupRow& r : rows) st.Markup.Add(r.src, r.trn, r.koi, r.mac, r.kind);
  st.Markup.Complete();
}

void ReferenceByteLoop(RunState& st, const RunRequest& req, ProgressView& view, BytesView page,
                       BytesView src_path, const std::array<bool, 3>& ticked,
                       const std::array<Bytes, 3>& target_paths, const std::array<Bytes*, 3>& out) {
  const size_t rows = st.Markup.Size();
  for (size_t p = 0;;) {
    if (p >= page.size()) return;
    unsigned char window[255];
    const auto r = static_cast<int32_t>(std::min<size_t>(255, page.size() - p));
    std::copy_n(page.data() + p, r, reinterpret_cast<char*>(window));
    size_t match = rows;
    for (size_t i = 0; i < rows; ++i) {
      // A stop is noticed only here, so one requested in a delay lets the other variants of the
      // same match finish first.
      view.PumpEvents();
      if (st.StopFlag) return;
      if (RowMatches(st, req, i, window, r, src_path) && NameFits(st.Markup[i], page, p)) {
        // The first matching row in the table wins, even if a later one is longer.
        match = i;
        break;
      }
    }
    if (match < rows) {
      for (size_t v = 0; v < 3; ++v) {
        if (!ticked[v]) continue;
        const Bytes rep = Replacement(st, v, match);
        for (const char c : rep)
          if (out[v]) out[v]->push_back(c);
        view.SetCurrentActionLine(Cat("В файле "_w, target_paths[v], " символы "_w,
                                      cp1251::Upper(st.Markup[match].src), " заменены на "_w,
                                      cp1251::Upper(rep)));
        view.Delay(50);
      }
      // Moves past the source text in the page, so a replacement is never scanned again itself.
      p += static_cast<size_t>(st.Markup[match].len_src);
    } else {
      for (size_t v = 0; v < 3; ++v)
        if (ticked[v] && out[v]) {
          // Only the second variant recodes a copied byte; replacement texts come from their own
          // columns as they are.
          if (v == 1) *out[v] += Win1251ToKoi8r(window[0]);
          else out[v]->push_back(static_cast<char>(window[0]));
        }
      p += 1;
    }
  }
}

void ReferenceFileCopyAndReplaceMarkup(RunState& st, const RunRequest& req, ProgressView& view,
                                       const Bytes& src, const Bytes& trn, const Bytes& koi,
                                       const Bytes& mac) {
  const std::array<Bytes, 3> paths = {trn, koi, mac};
  const std::array<bool, 3> ticked = req.Variants;
  if (!ticked[0] && !ticked[1] && !ticked[2]) return;
  const Bytes page = ReadAll(st, src);
  std::array<Bytes, 3> data;
  std::array<Bytes*, 3> out{};
  std::array<FileHandle, 3> files;
  for (size_t v = 0; v < 3; ++v) {
    if (!ticked[v]) continue;
    files[v] = st.Fs.Create(paths[v]).file;
    // A target that cannot be created keeps a null output but still counts as done and gets its
    // log and status lines.
    if (files[v]) out[v] = &data[v];
    ++st.TargetDone;
    view.AppendLog(Cat(src, " -> ", paths[v]));
    view.SetCurrentActionLine(Cat("Замена строк в файле "_w, cp1251::Upper(paths[v])));
    view.Delay(100);
  }
  view.SetStageLine(Cat("2 этап. Контекстная замена строк... ESC-прервать ("_w,
                        ProgressPercent(st.TargetDone, st.TargetTotal), "%)"));
  view.Delay(50);
  ReferenceByteLoop(st, req, view, page, src, ticked, paths, out);
  // Also reached after a stop, so the files then hold the part made up to it.
  for (size_t v = 0; v < 3; ++v)
    if (files[v]) files[v].WriteAll(data[v]);
}

void ReferenceReplaceStage(RunState& st, const RunRequest& req, ProgressView& view) {
  WalkTree(st, req.SourceDir, [&](const WalkEntry& e) {
    const Bytes& path = e.path;
    if (st.Fs.IsFolder(path) || IsDotEntry(path) || !IsHypertextPath(path, req.Extensions)) return;
    const Bytes mapped = MapToDest(req, path);
    ReferenceFileCopyAndReplaceMarkup(st, req, view, path,
                                      cp1251::Lower(InsertSuffix(mapped, req.AddT)),
                                      cp1251::Lower(InsertSuffix(mapped, req.AddK)),
                                      cp1251::Lower(InsertSuffix(mapped, req.AddM)));
    // Added whether or not that variant is ticked, and without the lower-casing given to the
    // target path.
    st.TransList.push_back(InsertSuffix(mapped, req.AddT));
  });
}

LoopResult RunEngineLoop(const LoopCase& c, MarkupMatcher* given) {
  RunState st;
  RunRequest req;
  TraceView view(st);
  PrepareLoop(st, req, view, c);
  std::optional<MarkupMatcher> own;
  if (!given) {
    own.emplace(st.Markup);
    own->SetSimd(c.simd);
  }
  MarkupMatcher& matcher = given ? *given : *own;
  LoopResult r;
  ChoppedSource src(c.page, c.read_sizes);
  // The sinks refer to r.out and the targets point to the sinks, so all three must stay in place
  // until CopyAndReplace returns.
  std::array<StringSink, 3> sinks{StringSink(r.out[0]), StringSink(r.out[1]), StringSink(r.out[2])};
  VariantTargets targets;
  for (size_t v = 0; v < 3; ++v) targets[v] = {c.ticked[v], c.target_paths[v], &sinks[v]};
  // The engine gets the start-page rule as a set of rows worked out once, where RowMatches tests
  // it at each position.
  const RowMask excluded = StartPageRows(req.StartPage, matcher, c.src_path);
  CopyAndReplace(RunContext(st, view), matcher, src, c.src_path, targets,
                 excluded.empty() ? nullptr : &excluded);
  r.trace = std::move(view.trace);
  r.stopped = st.StopFlag;
  return r;
}

LoopResult RunReferenceLoop(const LoopCase& c) {
  RunState st;
  RunRequest req;
  TraceView view(st);
  PrepareLoop(st, req, view, c);
  LoopResult r;
  ReferenceByteLoop(st, req, view, c.page, c.src_path, c.ticked, c.target_paths,
                    {&r.out[0], &r.out[1], &r.out[2]});
  r.trace = std::move(view.trace);
  r.stopped = st.StopFlag;
  return r;
}

}  // namespace ls::test
