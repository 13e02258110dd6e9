#include "run/replace_pass.h"

#include "platform/cp1251.h"
#include "run/markup_engine.h"
#include "run/targets.h"
#include "run/walk.h"
#include "state/paths.h"

namespace ls {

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
  if (win.Ticked(Variant::Translate) || win.Ticked(Variant::Koi8) || win.Ticked(Variant::Mac))
    page = e.folder.OpenRead(e.entry);
  FileCopyAndReplaceMarkup(st, win, pass.matcher, std::move(page), e.path, spelled(targets[0]),
                           spelled(targets[1]), spelled(targets[2]));
  if (st.WebNames)
    for (size_t v = 0; v < 3; ++v)
      if (win.Ticked(static_cast<Variant>(v))) st.WrittenPages.push_back({targets[v], v == 1});
  st.TransList.push_back(targets[0]);
}

void RunReplaceStage(RunState& st, Window& win, const BytesList& extensions) {
  ReplacePassState pass{extensions, MarkupMatcher(st.Markup)};
  // Stage 1 has already logged the entries it had to pass over.
  WalkTree(st, st.SourceDir, [&](const WalkEntry& e) { ReplacePass(st, win, pass, e); });
}

}  // namespace ls
