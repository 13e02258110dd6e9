/*
 * Goes through a folder tree by recursion, giving the visitor each entry before descending into
 * it. Two paths grow side by side, one upper-cased and one with the on-disk names, while
 * subfolders are opened through their parent's handle.
 */
#include "run/walk.h"

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"

namespace ls {
namespace {

// folder: as shown, ending in the separator; disk_folder: the same folder
// with its on-disk names.
void WalkFolder(RunState& st, Folder& dir, const Bytes& folder, const Bytes& disk_folder,
                Visitor visit, Window* report) {
  std::vector<DirEntry> entries;
  if (!dir.List(entries)) return;
  for (const DirEntry& e : entries) {
    // The visitor or a deeper level may have set the flag, so each level tests it again before its
    // next entry.
    if (st.StopFlag) return;
    if (!e.convertible) {
      if (report)
        report->AppendLog(
            Cat("Пропущен элемент с именем вне кодовой страницы Windows-1251: "_w, folder, e.name));
      continue;
    }
    const Bytes path = folder + cp1251::Upper(e.name);
    const Bytes disk_path = disk_folder + e.name;
    const WalkEntry entry{path, disk_path, e, dir};
    visit(entry);
    // Entering "." or ".." would recurse without end.
    if (e.kind != EntryKind::kFolder || entry.IsDot()) continue;
    Folder sub = dir.OpenChild(e);
    if (sub) WalkFolder(st, sub, path + kSep, disk_path + kSep, visit, report);
  }
}

}  // namespace

void WalkTree(RunState& st, const Bytes& folder, Visitor visit, Window* report) {
  Folder root = st.Fs.OpenFolder(folder);
  if (root) WalkFolder(st, root, folder, folder, visit, report);
}

}  // namespace ls
