#include "translate/sequence.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/cp1251.h"
#include "platform/fs.h"
#include "platform/text_lines.h"
#include "translate/launcher.h"
#include "translate/placeholders.h"

namespace ls {
namespace {

// Programs outside this one do not resolve names ignoring letter case, so
// they get the path as it is found on disk (the stored entry when it is not
// found there, or when several files fit it only ignoring case: the run
// wrote none of them).
Bytes OnDiskPath(RunState& st, const Bytes& file) {
  if (!st.Fs.FileExists(file) || st.Fs.AmbiguousPart(file)) return file;
  const auto found = cp1251::FromUtf8(st.Fs.Native(file));
  return found ? *found : file;
}

}  // namespace

bool IsComment(BytesView line) {
  return line.size() >= 3 && cp1251::AsciiUpper(line.substr(0, 3)) == "REM";
}

void RunSequence(RunState& st, Window& win, const Bytes& file) {
  RereadFile seq(st.SeqName);
  RunSequence(st, win, file, seq);
}

void RunSequence(RunState& st, Window& win, const Bytes& file, RereadFile& seq) {
  for (const Bytes& raw : SplitLines(seq.Read(st.Fs))) {
    const Bytes line = ExpandPlaceholders(TrimControls(raw),
                                          PlaceholderValues{OnDiskPath(st, file), CurrentDir()});
    if (line.empty()) {
      win.UserPause(1000);
      continue;
    }
    if (IsComment(line)) continue;
    if (!RunExternal(win, line, st.Priority)) ++st.FailureCount;
  }
}

Bytes SequencePath(const RunState& st) {
  if (st.SeqName.empty() || st.SeqName[0] == kSep) return st.SeqName;
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  const auto folder = cwd ? cp1251::FromUtf8(cwd.get()) : std::nullopt;
  if (!folder) return st.SeqName;
  return Cat(*folder, folder->back() == kSep ? "" : "/", st.SeqName);
}

}  // namespace ls
