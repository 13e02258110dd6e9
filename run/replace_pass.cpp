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
  const Bytes mapped = MapToDest(st, e.path);
  if (InRefusedFolder(st, mapped)) return;  // stage 1 could not write there either
  const Bytes trans = InsertSuffix(mapped, st.AddT);
  // With no variant ticked the engine opens nothing; neither does this.
  ReadableFile page;
  if (win.Ticked(Variant::Translate) || win.Ticked(Variant::Koi8) || win.Ticked(Variant::Mac))
    page = e.folder.OpenRead(e.entry);
  FileCopyAndReplaceMarkup(st, win, pass.matcher, std::move(page), e.path, cp1251::Lower(trans),
                           cp1251::Lower(InsertSuffix(mapped, st.AddK)),
                           cp1251::Lower(InsertSuffix(mapped, st.AddM)));
  st.TransList.push_back(trans);
}

void RunReplaceStage(RunState& st, Window& win, const BytesList& extensions) {
  ReplacePassState pass{extensions, MarkupMatcher(st.Markup)};
  // Stage 1 has already logged the entries it had to pass over.
  WalkTree(st, st.SourceDir, [&](const WalkEntry& e) { ReplacePass(st, win, pass, e); });
}

}  // namespace ls
