#include "run/engine/markup_engine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/file_handle.h"
#include "run/engine/koi8r.h"
#include "run/engine/name_boundary.h"
#include "run/passes/targets.h"
#include "state/failure_log.h"
#include "state/paths.h"

namespace ls {
namespace {

// Input is read in chunks of this size, and the window's events are pumped
// once per chunk: a stop request made then is honoured before the next
// byte is written. Delay pumps too, after every status line.
constexpr size_t kChunk = 64 * 1024;
// A variant is written kOutBuffer bytes at a time (a little more for
// KOI8-R): on a virtual machine a system call costs more than copying
// 64 KiB, and 256 KiB writes took a tenth off the prose page's time
// against 64 KiB ones, where the kernel's work is most of it. The memory
// is touched only as far as a page fills it. The KOI8-R conversion takes
// the text a piece at a time, and a piece begun below kOutBuffer may run
// on into the room after it, each byte taking up to kKoi8rMaxBytes: so
// that variant too is written in whole buffers, not in halves.
constexpr size_t kOutBuffer = 256 * 1024;
constexpr size_t kKoi8rPiece = 4096;
constexpr size_t kOutRoom = kOutBuffer + kKoi8rPiece * kKoi8rMaxBytes;

// Paths and names compared as the file system compares them.
bool SameIgnoringCase(BytesView a, BytesView b) {
  return a.size() == b.size() && cp1251::Upper(a) == cp1251::Upper(b);
}

// Up to 32 bytes in two overlapping moves of a fixed size: a match writes
// a few short pieces to each variant, and a call to memcpy for each costs
// more than the move.
void CopyShort(char* to, const char* from, size_t n) {
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

// What a page's byte loop works in, kept by the matcher from page to page.
struct PageBuffers {
  explicit PageBuffers(size_t rows) : line_at(rows * 3, 0) {}

  // The unread part of the page and the bytes before it that a page name
  // looks back to (see ByteLoop).
  std::unique_ptr<unsigned char[]> in{new unsigned char[kRunLookBack + kMarkupWindow + 1 + kChunk]};
  std::array<std::unique_ptr<char[]>, 3> out{std::make_unique_for_overwrite<char[]>(kOutRoom),
                                             std::make_unique_for_overwrite<char[]>(kOutRoom),
                                             std::make_unique_for_overwrite<char[]>(kOutRoom)};
  std::vector<uint32_t> candidates;  // in the buffer, for one chunk

  // A page repeats its links: each row's status lines are built once a
  // page. line_at, by row and variant: 1 + the line's index in lines, or
  // 0; lines[0, used) are this page's, and only their entries are cleared
  // for the next page, which reuses the strings' room.
  std::vector<uint32_t> line_at;
  BytesList lines;
  std::vector<uint32_t> line_slots;  // the entry of line_at each line is at
  std::array<Bytes, 3> prefix;       // "В файле <target>"

  void ForgetLines() {
    for (const uint32_t slot : line_slots) line_at[slot] = 0;
    line_slots.clear();
  }
};

PageBuffersSlot::PageBuffersSlot() = default;
PageBuffersSlot::PageBuffersSlot(const PageBuffersSlot&) {}
PageBuffersSlot::~PageBuffersSlot() = default;

PageBuffers& PageBuffersSlot::Get(size_t rows) {
  if (!buffers_) buffers_ = std::make_unique<PageBuffers>(rows);
  return *buffers_;
}

namespace {

// One variant's output, buffered and written strictly in sequence. After a
// failed write nothing more is written: a variant with a hole would look
// whole.
class Output {
 public:
  Output(const PageContext& ctx, VariantTarget& target, char* buf)
      : ctx_(ctx), target_(target), writing_(target.ticked && target.sink), buf_(buf) {}

  // True when Put(n bytes) writes nothing to the file.
  bool Fits(size_t n) const { return !writing_ || used_ + n <= kOutBuffer; }
  // True when n bytes go into the buffer whole, as one piece, and nothing
  // to the file: then they may be put at End() and counted by Grow.
  bool TakesWhole(size_t n) const { return writing_ && used_ + n <= kOutBuffer; }
  unsigned char* End() { return reinterpret_cast<unsigned char*>(buf_ + used_); }
  void Grow(size_t n) { used_ += n; }

  void Put(const char* p, size_t n) {
    if (n <= 32 && writing_ && used_ + n <= kOutBuffer) {  // a replacement, a short run
      CopyShort(buf_ + used_, p, n);
      used_ += n;
      return;
    }
    while (writing_ && n > 0) {
      if (used_ >= kOutBuffer) Flush();
      const size_t take = std::min(n, kOutBuffer - used_);
      std::memcpy(buf_ + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
    }
  }

  // Through the KOI8-R conversion (the given build of it), a piece at a
  // time: one begun below kOutBuffer has room for its longest form.
  void PutKoi8r(const unsigned char* p, size_t n, SimdPath simd) {
    while (writing_ && n > 0) {
      if (used_ >= kOutBuffer) Flush();
      const size_t take = std::min({n, kOutBuffer - used_, kKoi8rPiece});
      used_ += EncodeKoi8r(p, take, reinterpret_cast<unsigned char*>(buf_ + used_), simd);
      p += take;
      n -= take;
    }
  }

  void Flush() {
    if (!writing_ || used_ == 0) return;
    if (target_.links) target_.links->Feed(BytesView(buf_, used_));
    if (!target_.sink->Write(BytesView(buf_, used_))) {
      if (target_.links) target_.links->Abandon();
      writing_ = false;
      LogFailure(ctx_, Cat(target_.path, " -> ошибка записи, файл записан не полностью"_w));
    }
    used_ = 0;
  }

 private:
  PageContext ctx_;
  VariantTarget& target_;
  bool writing_;
  char* buf_;  // kOutRoom bytes
  size_t used_ = 0;
};

class ByteLoop {
 public:
  ByteLoop(const PageContext& ctx, MarkupMatcher& m, PageSource& src, BytesView src_path,
           VariantTargets& targets, const RowMask* excluded, LinkScanner* source_links)
      : ctx_(ctx),
        m_(m),
        src_(src),
        src_path_(src_path),
        targets_(targets),
        excluded_(excluded),
        source_links_(source_links),
        b_(m.Buffers()),
        out_{Output(ctx, targets[0], b_.out[0].get()), Output(ctx, targets[1], b_.out[1].get()),
             Output(ctx, targets[2], b_.out[2].get())},
        buf_(b_.in.get()),
        one_pass_(CanCopyAndEncodeKoi8r(m.Simd())) {
    for (size_t v = 0; v < 3; ++v)
      if (targets_[v].ticked) b_.prefix[v].assign("В файле "_w).append(targets_[v].path);
  }
  ~ByteLoop() { b_.ForgetLines(); }
  ByteLoop(const ByteLoop&) = delete;
  ByteLoop& operator=(const ByteLoop&) = delete;

  void Run() {
    for (;;) {
      Compact();
      if (!eof_) ReadChunk();
      // A position is ready when its whole window and the byte after it are
      // in the buffer.
      const size_t limit = eof_ ? end_ : (end_ > kMarkupWindow ? end_ - kMarkupWindow : 0);
      if (!HandleReady(limit)) break;
      if (eof_ && pos_ >= end_) break;
      if (offset_ + pos_ >= next_pump_) {
        ctx_.view.PumpEvents();
        next_pump_ = offset_ + pos_ + kChunk;
      }
    }
    for (Output& o : out_) o.Flush();
  }

 private:
  // Keeps the unhandled bytes and the run-look-back bytes before them.
  void Compact() {
    const size_t from = pos_ > kRunLookBack ? pos_ - kRunLookBack : 0;
    std::memmove(buf_, buf_ + from, end_ - from);
    offset_ += from;
    end_ -= from;
    pos_ -= from;
  }

  void ReadChunk() {
    const ssize_t got = src_.Read(reinterpret_cast<char*>(buf_ + end_), kChunk);
    if (got <= 0) {
      if (got < 0) {
        LogFailure(ctx_, Cat(src_path_, " -> ошибка чтения, файл прочитан не полностью"_w));
        if (source_links_) source_links_->Abandon();
      }
      eof_ = true;
      return;
    }
    if (source_links_)
      source_links_->Feed(
          BytesView(reinterpret_cast<const char*>(buf_ + end_), static_cast<size_t>(got)));
    end_ += static_cast<size_t>(got);
  }

  // Handles the positions before limit (a match may reach past it); false
  // when a stop request ended the page.
  bool HandleReady(size_t limit) {
    std::vector<uint32_t>& candidates = b_.candidates;
    candidates.clear();
    m_.FindCandidates(buf_, pos_, limit, end_, candidates);
    for (size_t i = 0; i < candidates.size(); ++i) {
      const uint32_t q = candidates[i];
      if (i + 1 < candidates.size() && !excluded_)
        m_.PrefetchRow(buf_ + candidates[i + 1], end_ - candidates[i + 1]);
      if (q < pos_) continue;  // inside the text a row replaced
      int row = m_.FindRow(buf_ + q, end_ - q, excluded_);
      if (row >= 0 && m_.IsFileNameRow(row) && !NamesMayStartAt(q))
        row = m_.Match(buf_ + q, end_ - q, excluded_, false);
      if (row < 0) continue;
      if (!Write(q, row)) return false;
    }
    return Write(std::max(pos_, limit), -1);
  }

  // A page name may start at q unless it would continue a longer name or
  // lie in a URL naming another site.
  bool NamesMayStartAt(size_t q) const {
    if (q > 0 && IsNameByte(buf_[q - 1])) return false;  // past the page's start q > 0
    return !InsideOtherSiteUrl(buf_, buf_ + q, offset_ == 0);
  }

  // Copies the text up to q and writes the row's replacement there, if
  // any; false when a stop request came first. The flag changes only inside
  // the view's calls, and none is made between here and the previous
  // position's last write.
  bool Write(size_t q, int row) {
    if (q <= pos_ && row < 0) return true;
    if (ctx_.stop) return false;
    CopyRun(pos_, q);
    pos_ = q;
    if (row >= 0) {
      Replace(row);
      pos_ += m_.MatchLength(row);
    }
    return true;
  }

  void CopyRun(size_t from, size_t to) {
    if (to <= from) return;
    const size_t n = to - from;
    // The usual run between two matches, in one pass for all three
    // variants, where each takes it whole as the calls below would.
    if (one_pass_ && n <= kKoi8rPiece && out_[0].TakesWhole(n) && out_[1].TakesWhole(n) &&
        out_[2].TakesWhole(n)) {
      const size_t koi =
          CopyAndEncodeKoi8r(buf_ + from, n, out_[0].End(), out_[2].End(), out_[1].End());
      out_[0].Grow(n);
      out_[1].Grow(koi);
      out_[2].Grow(n);
      return;
    }
    const auto* p = reinterpret_cast<const char*>(buf_ + from);
    out_[0].Put(p, to - from);
    out_[1].PutKoi8r(buf_ + from, to - from, m_.Simd());
    out_[2].Put(p, to - from);
  }

  // Each ticked variant's replacement, each followed by its status line
  // and pause. The view takes the lines in one call where no write can
  // come between them: a full buffer's write may fail and log a line,
  // which must come after the lines of the variants before it.
  void Replace(int row) {
    uint32_t at[3];
    size_t n = 0;
    for (size_t v = 0; v < 3; ++v) {
      if (!targets_[v].ticked) continue;
      const BytesView rep = m_.Replacement(row, static_cast<int>(v));
      if (!out_[v].Fits(rep.size())) ShowLines(at, n);
      out_[v].Put(rep.data(), rep.size());
      at[n++] = StatusLine(row, v);
    }
    ShowLines(at, n);
  }

  // The status lines at[0, n), then none left.
  void ShowLines(const uint32_t* at, size_t& n) {
    if (n == 0) return;
    const Bytes* lines[3];
    for (size_t i = 0; i < n; ++i) lines[i] = &b_.lines[at[i]];
    ctx_.view.ShowActionLines(std::span(lines, n), 50);
    n = 0;
  }

  // A row's status line for a variant, built at its first match in the
  // page (see PageBuffers): its index in b_.lines, not a reference, as the
  // next variant's line may make b_.lines grow.
  uint32_t StatusLine(int row, size_t v) {
    const auto slot = static_cast<uint32_t>(static_cast<size_t>(row) * 3 + v);
    uint32_t& at = b_.line_at[slot];
    if (at == 0) {
      const size_t used = b_.line_slots.size();
      if (used == b_.lines.size()) b_.lines.emplace_back();
      b_.lines[used].assign(b_.prefix[v]).append(m_.StatusTail(row, static_cast<int>(v)));
      b_.line_slots.push_back(slot);
      at = static_cast<uint32_t>(used + 1);
    }
    return at - 1;
  }

  PageContext ctx_;
  MarkupMatcher& m_;
  PageSource& src_;
  BytesView src_path_;
  VariantTargets& targets_;
  const RowMask* excluded_;
  LinkScanner* source_links_;
  PageBuffers& b_;
  std::array<Output, 3> out_;

  // The unread part of the page and up to kRunLookBack bytes before it:
  // buf_ holds bytes [offset_, offset_ + end_) of the page; pos_ is the
  // next position.
  unsigned char* buf_;
  uint64_t offset_ = 0;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  uint64_t next_pump_ = kChunk;
  bool one_pass_;  // CopyAndEncodeKoi8r runs here
};

class FileSource : public PageSource {
 public:
  explicit FileSource(FileHandle f) : f_(std::move(f)) {}
  bool IsOpen() const { return f_.IsOpen(); }
  ssize_t Read(char* buf, size_t n) override { return f_ ? f_.Read(buf, n) : 0; }

 private:
  FileHandle f_;
};

class FileSink : public VariantSink {
 public:
  FileHandle file;
  bool failed = false;
  bool Write(BytesView data) override {
    if (!file.WriteAll(data)) failed = true;
    return !failed;
  }
};

// Creates, counts and logs one ticked target; never the page being read
// (reading), and below DestDir through no link.
void OpenTarget(RunState& st, const RunRequest& req, ProgressView& view, const Bytes& src,
                const FileId* reading, VariantTarget& t, FileSink& f) {
  WriteResult created = st.Fs.Create(t.path, req.DestDir, reading);
  f.file = std::move(created.file);
  ++st.TargetDone;
  view.AppendLog(Cat(src, " -> ", t.path));
  if (f.file) t.sink = &f;
  else if (created.refusal != Refusal::kNone) LogRefusal(st, view, t.path, created);
  else LogFailure(st, view, Cat(t.path, " -> не удаётся создать файл"_w));
  view.SetCurrentActionLine(Cat("Замена строк в файле "_w, cp1251::Upper(t.path)));
  view.Delay(100);
}

}  // namespace

bool EqualPrefix(BytesView a, BytesView b, int32_t n) {
  return n <= 0 || std::memcmp(a.data(), b.data(), static_cast<size_t>(n)) == 0;
}

Bytes ProgressPercent(uint16_t done, uint16_t total) {
  if (total == 0) return "?";
  const uint32_t num = uint32_t{done} * 100;
  uint32_t q = num / total;
  const uint32_t twice_rest = 2 * (num % total);
  if (twice_rest > total || (twice_rest == total && (q & 1))) ++q;
  return std::to_string(q);
}

RowMask StartPageRows(BytesView start_page, const MarkupMatcher& matcher, BytesView src_path) {
  if (!SameIgnoringCase(src_path, start_page)) return {};
  const BytesView name = FileNameOf(src_path);
  RowMask mask(matcher.Rows(), 0);
  bool any = false;
  for (size_t i = 0; i < matcher.Rows(); ++i)
    if (SameIgnoringCase(matcher.Source(static_cast<int>(i)), name)) {
      mask[i] = 1;
      any = true;
    }
  return any ? mask : RowMask();
}

void CopyAndReplace(const PageContext& ctx, MarkupMatcher& matcher, PageSource& src,
                    BytesView src_path, VariantTargets& targets, const RowMask* excluded,
                    LinkScanner* source_links) {
  ByteLoop(ctx, matcher, src, src_path, targets, excluded, source_links).Run();
}

// A page between its opening and its byte loop.
struct OpenedPage {
  Bytes src;
  VariantTargets targets;  // their sinks point into files
  FileSource in{FileHandle()};
  std::array<FileSink, 3> files;
  RowMask excluded;
  PageScans* scans = nullptr;
};

void OpenedPageDeleter::operator()(OpenedPage* page) const { delete page; }

OpenedPagePtr OpenPage(RunState& st, const RunRequest& req, ProgressView& view,
                       const MarkupMatcher& matcher, ReadableFile file, const Bytes& src,
                       const Bytes& trn, const Bytes& koi, const Bytes& mac, PageScans* scans) {
  OpenedPagePtr page(new OpenedPage);
  page->src = src;
  page->scans = scans;
  const Bytes* paths[3] = {&trn, &koi, &mac};
  for (size_t v = 0; v < 3; ++v) {
    page->targets[v].ticked = req.Ticked(static_cast<Variant>(v));
    page->targets[v].path = *paths[v];
  }
  if (std::none_of(page->targets.begin(), page->targets.end(),
                   [](const VariantTarget& t) { return t.ticked; }))
    return nullptr;

  const FileId page_id = file.id;
  page->in = FileSource(std::move(file.file));
  const bool open = page->in.IsOpen();
  if (!open) {
    LogFailure(st, view, Cat(src, " -> не удаётся открыть файл, варианты будут пустыми"_w));
    if (scans) scans->source.Abandon();
  }
  for (size_t v = 0; v < 3; ++v) {
    VariantTarget& t = page->targets[v];
    if (t.ticked) OpenTarget(st, req, view, src, open ? &page_id : nullptr, t, page->files[v]);
    if (!scans) continue;
    t.links = &scans->variants[v];
    scans->written[v] = t.sink != nullptr;
    if (!t.sink) scans->variants[v].Abandon();
  }
  view.SetStageLine(Cat("2 этап. Контекстная замена строк... ESC-прервать ("_w,
                        ProgressPercent(st.TargetDone, st.TargetTotal), "%)"));
  view.Delay(50);
  page->excluded = StartPageRows(req.StartPage, matcher, src);
  return page;
}

void RunOpenedPage(const PageContext& ctx, MarkupMatcher& matcher, OpenedPage& page) {
  PageScans* scans = page.scans;
  CopyAndReplace(ctx, matcher, page.in, page.src, page.targets,
                 page.excluded.empty() ? nullptr : &page.excluded,
                 scans ? &scans->source : nullptr);
  for (size_t v = 0; v < 3; ++v)
    if (page.files[v].file && !page.files[v].file.Close() && !page.files[v].failed) {
      LogFailure(ctx, Cat(page.targets[v].path, " -> ошибка записи, файл записан не полностью"_w));
      if (scans) scans->variants[v].Abandon();
    }
}

void FileCopyAndReplaceMarkup(RunState& st, const RunRequest& req, ProgressView& view,
                              MarkupMatcher& matcher, ReadableFile file, const Bytes& src,
                              const Bytes& trn, const Bytes& koi, const Bytes& mac,
                              PageScans* scans) {
  if (OpenedPagePtr page =
          OpenPage(st, req, view, matcher, std::move(file), src, trn, koi, mac, scans))
    RunOpenedPage(RunContext(st, view), matcher, *page);
}

void FileCopyAndReplaceMarkup(RunState& st, const RunRequest& req, ProgressView& view,
                              MarkupMatcher& matcher, const Bytes& src, const Bytes& trn,
                              const Bytes& koi, const Bytes& mac) {
  FileCopyAndReplaceMarkup(st, req, view, matcher, st.Fs.OpenReadable(src), src, trn, koi, mac);
}

}  // namespace ls
