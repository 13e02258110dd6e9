#include "run/replace_pass.h"

#include "platform/cp1251.h"
#include "run/paths.h"
#include "run/walk.h"

namespace ls {

// Placeholder until the markup engine lands: names the translation variant
// of every page and writes nothing.
void RunReplaceStage(RunState& st, Window& win, const BytesList& hyp_lines) {
  (void)win;
  WalkTree(st, st.SourceDir, [&](const Bytes& path) {
    if (st.Fs.IsFolder(path) || IsDotEntry(path) || !HtmOrNo(path, hyp_lines)) return;
    st.TransList.push_back(AddToFilename(MapToDest(st, path), st.AddT));
  });
}

}  // namespace ls
