#include "run/passes/replace_pass.h"

#include <array>
#include <optional>

#include "platform/cp1251.h"
#include "run/engine/markup_engine.h"
#include "run/parallel/replace_workers.h"
#include "run/passes/targets.h"
#include "run/passes/walk.h"
#include "state/paths.h"

namespace ls {
namespace {

// A written page for the link pass, with the links found while it was
// written; an unread page has its links found by the pass. A page found to
// have no links is not kept: the pass would have nothing to do there, and a
// site of many such pages would hold them all in memory for nothing.
void AddPage(RunState& st, const Bytes& path, bool koi8r, LinkScanner& scanner, bool unread) {
  WrittenPage page;
  page.path = path;
  page.koi8r = koi8r;
  if (unread) scanner.Abandon();
  scanner.Finish(page);
  if (page.scanned && page.links.empty()) return;
  st.WrittenPages.push_back(std::move(page));
}

}  // namespace

void ReplacePass(RunState& st, const RunRequest& req, ProgressView& view, ReplacePassState& pass,
                 const WalkEntry& e) {
  // Stage 1 has logged every entry that is not a file to read.
  if (!IsReadable(e.Kind()) || !IsHypertextPath(e.path, req.Extensions)) return;
  // With web names the targets keep the names as listed; without, they are
  // lower case and TransList gets the path as walked.
  const Bytes mapped = MapToDest(req, req.WebNames ? e.disk_path : e.path);
  if (InRefusedFolder(st, mapped)) return;  // stage 1 could not write there either
  const std::array<Bytes, 3> targets = {InsertSuffix(mapped, req.AddT),
                                        InsertSuffix(mapped, req.AddK),
                                        InsertSuffix(mapped, req.AddM)};
  const auto spelled = [&](const Bytes& t) { return req.WebNames ? t : cp1251::Lower(t); };
  const Bytes trn = spelled(targets[0]), koi = spelled(targets[1]), mac = spelled(targets[2]);
  // With no variant ticked the engine opens nothing; neither does this.
  const bool read = req.AnyTicked();
  ReadableFile page;
  if (read) page = e.folder.OpenRead(e.entry);
  st.TransList.push_back(targets[0]);
  if (!req.WebNames) {
    if (pass.workers) return pass.workers->Page(std::move(page), e.path, trn, koi, mac);
    return FileCopyAndReplaceMarkup(st, req, view, pass.matcher, std::move(page), e.path, trn, koi,
                                    mac);
  }
  // The pages' links are found while the engine reads the page (the copy's
  // bytes) and writes the variants; they join WrittenPages in walk order.
  auto gathered = [&st, mapped, targets, read](PageScans& scans) {
    // Only what this run wrote: a copy or a variant refused stands as it was.
    if (!st.UncopiedPages.count(mapped)) AddPage(st, mapped, false, scans.source, !read);
    for (size_t v = 0; v < 3; ++v)
      if (scans.written[v]) AddPage(st, targets[v], v == 1, scans.variants[v], false);
  };
  if (pass.workers) return pass.workers->Page(std::move(page), e.path, trn, koi, mac, gathered);
  pass.scans.Reset();
  FileCopyAndReplaceMarkup(st, req, view, pass.matcher, std::move(page), e.path, trn, koi, mac,
                           &pass.scans);
  gathered(pass.scans);
}

void RunReplaceStage(RunState& st, const RunRequest& req, ProgressView& view) {
  ReplacePassState pass{MarkupMatcher(st.Markup), {}};
  std::optional<ReplaceWorkers> workers;
  if (req.Workers > 1) pass.workers = &workers.emplace(st, req, view, pass.matcher, req.Workers);
  // Stage 1 has already logged the entries it had to pass over.
  WalkTree(st, req.SourceDir, [&](const WalkEntry& e) { ReplacePass(st, req, view, pass, e); });
  if (workers) workers->Finish();
}

}  // namespace ls
