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

void RunSequence(RunState& st, const RunRequest& req, ProgressView& view, Prompter& ask,
                 const Bytes& file) {
  RereadFile seq(req.SeqName);
  RunSequence(st, req, view, ask, file, seq);
}

void RunSequence(RunState& st, const RunRequest& req, ProgressView& view, Prompter& ask,
                 const Bytes& file, RereadFile& seq) {
  for (const Bytes& raw : SplitLines(seq.Read(st.Fs))) {
    const Bytes line = ExpandPlaceholders(TrimControls(raw),
                                          PlaceholderValues{OnDiskPath(st, file), CurrentDir()});
    if (line.empty()) {
      view.UserPause(1000);
      continue;
    }
    if (IsComment(line)) continue;
    if (!RunExternal(ask, line, req.Priority)) ++st.FailureCount;
  }
}

Bytes SequencePath(const RunRequest& req) {
  if (req.SeqName.empty() || req.SeqName[0] == kSep) return req.SeqName;
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  const auto folder = cwd ? cp1251::FromUtf8(cwd.get()) : std::nullopt;
  if (!folder) return req.SeqName;
  return Cat(*folder, folder->back() == kSep ? "" : "/", req.SeqName);
}

}  // namespace ls
