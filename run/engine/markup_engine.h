#pragma once
// The markup engine: reads one hypertext page once and writes its ticked
// variants side by side, every row of the markup table that starts at a
// position replaced by the variant's replacement, the KOI8-R variant's other
// letters re-encoded; shows its progress in the view.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/readable_file.h"
#include "run/engine/markup_matcher.h"
#include "run/links/html_links.h"
#include "state/failure_log.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

// True when the first n bytes of a and b are equal, letter case
// significant; true for n <= 0. Both must hold at least n bytes.
bool EqualPrefix(BytesView a, BytesView b, int32_t n);

// The caption's percentage: done * 100 / total rounded to the nearest
// integer, a half to the even neighbour; "?" when total is 0.
Bytes ProgressPercent(uint16_t done, uint16_t total);

// Where the byte loop reads a page from and writes a variant to: files in a
// run, memory in tests.
class PageSource {
 public:
  virtual ~PageSource() = default;
  // Up to n bytes; 0 at the end, -1 on a read error.
  virtual ssize_t Read(char* buf, size_t n) = 0;
};

class VariantSink {
 public:
  virtual ~VariantSink() = default;
  // All of data, or false.
  virtual bool Write(BytesView data) = 0;
};

// One variant of the page, in the order translation, KOI8-R, Macintosh.
struct VariantTarget {
  bool ticked = false;
  Bytes path;                    // as passed to the engine: status and log lines
  VariantSink* sink = nullptr;   // null: the file could not be created
  LinkScanner* links = nullptr;  // given: sees every byte the sink gets
};
using VariantTargets = std::array<VariantTarget, 3>;

// The rows the start-page rule leaves out of the search for this page:
// empty unless the page is the start page and a row's source is its name,
// both compared ignoring letter case (code-page-aware).
RowMask StartPageRows(BytesView start_page, const MarkupMatcher& matcher, BytesView src_path);

// The byte loop over one page, from its first byte to its end or to a stop
// request; every ticked variant gets its status lines, those with a sink
// their bytes. A read error ends the page and a write error ends that
// variant's output, each with a line in the log.
// `source_links`, when given, sees every byte read.
void CopyAndReplace(const PageContext& ctx, MarkupMatcher& matcher, PageSource& src,
                    BytesView src_path, VariantTargets& targets, const RowMask* excluded,
                    LinkScanner* source_links = nullptr);

// The links of a page and of its variants, found while the engine reads
// and writes them (web names).
struct PageScans {
  LinkScanner source;
  std::array<LinkScanner, 3> variants;
  std::array<bool, 3> written{};  // the variant's file was made (not refused, not failed)
  // Ready for the next page, the scanners' memory kept.
  void Reset() {
    source.Reset();
    for (LinkScanner& s : variants) s.Reset();
    written = {};
  }
};

// The engine for one page in two parts. OpenPage takes the page open
// already (as a walk listed it; not open: the variants come out empty, with
// a line in the log), creates, counts and logs the ticked targets and shows
// the caption: the part that uses the file system layer and the run's
// counters. Nothing when no variant is ticked. src is the page's path as
// shown; `scans`, when given, gets the links of the page and its variants
// (the byte loop feeds them). RunOpenedPage runs the byte loop and closes
// the files with what the page's context holds and nothing else, so a
// worker may run it while the walk goes on.
struct OpenedPage;
struct OpenedPageDeleter {
  void operator()(OpenedPage* page) const;
};
using OpenedPagePtr = std::unique_ptr<OpenedPage, OpenedPageDeleter>;
OpenedPagePtr OpenPage(RunState& st, const RunRequest& req, ProgressView& view,
                       const MarkupMatcher& matcher, ReadableFile file, const Bytes& src,
                       const Bytes& trn, const Bytes& koi, const Bytes& mac,
                       PageScans* scans = nullptr);
void RunOpenedPage(const PageContext& ctx, MarkupMatcher& matcher, OpenedPage& page);

// Both parts at once, on the walk's thread.
void FileCopyAndReplaceMarkup(RunState& st, const RunRequest& req, ProgressView& view,
                              MarkupMatcher& matcher, ReadableFile file, const Bytes& src,
                              const Bytes& trn, const Bytes& koi, const Bytes& mac,
                              PageScans* scans = nullptr);
// The same for a page named by its path.
void FileCopyAndReplaceMarkup(RunState& st, const RunRequest& req, ProgressView& view,
                              MarkupMatcher& matcher, const Bytes& src, const Bytes& trn,
                              const Bytes& koi, const Bytes& mac);

}  // namespace ls
