#include "run/walk.h"

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "state/paths.h"

namespace ls {

void WalkTree(RunState& st, const Bytes& folder, Visitor visit, Window* report) {
  std::vector<DirEntry> entries;
  if (!st.Fs.List(folder, entries)) return;
  for (const DirEntry& e : entries) {
    if (st.StopFlag) return;
    if (!e.convertible) {
      if (report)
        report->AppendLog(
            Cat("Пропущен элемент с именем вне кодовой страницы Windows-1251: "_w, folder, e.name));
      continue;
    }
    const Bytes path = folder + cp1251::Upper(e.name);
    visit(path);
    const bool walk_in =
        attr::IsFolder(e.attributes) && !(e.attributes & attr::kReparsePoint) && !IsDotEntry(path);
    if (walk_in) WalkTree(st, path + kSep, visit, report);
  }
}

}  // namespace ls
