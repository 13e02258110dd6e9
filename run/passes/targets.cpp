/*
 * Keeps one run-wide list, st.RefusedFolders, that turns later targets away. LogRefusal fills it,
 * InRefusedFolder matches paths against it, and MakeTargetFolder asks it before touching the file
 * system. A caller whose file was refused must log first and ask InRefusedFolder afterwards, since
 * the logging is what makes the answer true.
 */
#include "run/passes/targets.h"

#include <algorithm>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "state/failure_log.h"

namespace ls {

bool MakeTargetFolder(RunState& st, const RunRequest& req, ProgressView& view,
                      const Bytes& folder) {
  if (InRefusedFolder(st, folder)) return false;
  const WriteResult r = st.Fs.CreateFolders(folder, req.DestDir);
  if (r.refusal == Refusal::kNone) return true;
  LogRefusal(st, view, folder, r);
  return false;
}

bool InRefusedFolder(const RunState& st, BytesView path) {
  if (st.RefusedFolders.empty()) return false;
  const Bytes upper = cp1251::Upper(path);
  return std::any_of(st.RefusedFolders.begin(), st.RefusedFolders.end(), [&](const Bytes& f) {
    // The separator test keeps a refused OUT/A from covering OUT/AB. OUT/A itself does not match,
    // but with a trailing separator it does.
    return upper.size() > f.size() && upper.compare(0, f.size(), f) == 0 && upper[f.size()] == kSep;
  });
}

void LogRefusal(RunState& st, ProgressView& view, const Bytes& shown, const WriteResult& r) {
  // Only the length of r.where counts, so the line keeps the spelling of shown: with shown
  // OUT/a/p.htm and a 5-byte r.where, where is OUT/a and a separator follows, so a folder was
  // refused.
  const Bytes where = shown.substr(0, std::min(r.where.size(), shown.size()));
  const bool folder =
      !r.where.empty() && r.where.size() < shown.size() && shown[r.where.size()] == kSep;
  if (folder) {
    // Once per folder: everything below it is passed over without a word.
    st.RefusedFolders.push_back(cp1251::Upper(where));
    const BytesView why = r.refusal == Refusal::kLinkInPath
                              ? " -> ссылка на месте каталога, в неё ничего не записывается"_w
                              : " -> имени соответствуют несколько каталогов, различающихся "
                                "только регистром букв; в него ничего не записывается"_w;
    return LogFailure(st, view, Cat(where, why));
  }
  // The target itself was refused, so nothing joins RefusedFolders.
  switch (r.refusal) {
    case Refusal::kAmbiguous:
      return LogFailure(st, view,
                        Cat(shown,
                            " -> имени соответствуют несколько файлов, различающихся только "
                            "регистром букв; файл не записан"_w));
    case Refusal::kSameFile:
      return LogFailure(st, view, Cat(shown, " -> это тот же файл, что и исходный; не записан"_w));
    default:
      return LogFailure(
          st, view,
          Cat(shown,
              " -> на этом месте не обычный файл (канал, сокет или устройство); не записан"_w));
  }
}

}  // namespace ls
