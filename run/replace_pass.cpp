#include "run/replace_pass.h"

#include "platform/cp1251.h"
#include "run/markup_engine.h"
#include "run/targets.h"
#include "run/walk.h"
#include "state/paths.h"

namespace ls {
namespace {

bool AnyTicked(const Window& win) {
  for (const Variant v : {Variant::Translate, Variant::Koi8, Variant::Mac})
    if (win.Ticked(v)) return true;
  return false;
}

// A written page for the link pass, with the links found while it was
// written; an unread page has its links found by the pass.
void AddPage(RunState& st, const Bytes& path, bool koi8r, LinkScanner& scanner, bool unread) {
  WrittenPage page;
  page.path = path;
  page.koi8r = koi8r;
  if (unread) scanner.Abandon();
  scanner.Finish(page);
  st.WrittenPages.push_back(std::move(page));
}

}  // namespace

void ReplacePass(RunState& st, Window& win, ReplacePassState& pass, const WalkEntry& e) {
  // Stage 1 has logged every entry that is not a file to read.
  if (!IsReadable(e.Kind()) || !IsHypertextPath(e.path, pass.extensions)) return;
  // With web names the targets keep the names as listed; without, they are
  // lower case and TransList gets the path as walked.
  const Bytes mapped = MapToDest(st, st.WebNames ? e.disk_path : e.path);
  if (InRefusedFolder(st, mapped)) return;  // stage 1 could not write there either
  const Bytes targets[3] = {InsertSuffix(mapped, st.AddT), InsertSuffix(mapped, st.AddK),
                            InsertSuffix(mapped, st.AddM)};
  const auto spelled = [&](const Bytes& t) { return st.WebNames ? t : cp1251::Lower(t); };
  // With no variant ticked the engine opens nothing; neither does this.
  ReadableFile page;
  if (AnyTicked(win)) page = e.folder.OpenRead(e.entry);
  if (!st.WebNames) {
    FileCopyAndReplaceMarkup(st, win, pass.matcher, std::move(page), e.path, spelled(targets[0]),
                             spelled(targets[1]), spelled(targets[2]));
    st.TransList.push_back(targets[0]);
    return;
  }
  // The pages' links are found while the engine reads the page (the copy's
  // bytes) and writes the variants.
  PageScans& scans = pass.scans;
  scans.source.Reset();
  for (LinkScanner& s : scans.variants) s.Reset();
  scans.written = {};
  FileCopyAndReplaceMarkup(st, win, pass.matcher, std::move(page), e.path, targets[0], targets[1],
                           targets[2], &scans);
  // Only what this run wrote: a copy or a variant refused stands as it was.
  if (!st.UncopiedPages.count(mapped)) AddPage(st, mapped, false, scans.source, !AnyTicked(win));
  for (size_t v = 0; v < 3; ++v)
    if (scans.written[v]) AddPage(st, targets[v], v == 1, scans.variants[v], false);
  st.TransList.push_back(targets[0]);
}

void RunReplaceStage(RunState& st, Window& win, const BytesList& extensions) {
  ReplacePassState pass{extensions, MarkupMatcher(st.Markup), {}};
  // Stage 1 has already logged the entries it had to pass over.
  WalkTree(st, st.SourceDir, [&](const WalkEntry& e) { ReplacePass(st, win, pass, e); });
}

}  // namespace ls
