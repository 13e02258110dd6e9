/*
 * Walks a tree depth first and hands the visitor a folder before its contents. WalkFolder recurses
 * through open Folder handles and carries two paths side by side: one upper-cased below the root,
 * for showing, and one with the on-disk names. StopFlag is tested before each entry, so a stop
 * unwinds every level.
 */
#include "run/passes/walk.h"

#include <cerrno>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "state/failure_log.h"

namespace ls {
namespace {

struct Walk {
  RunState& st;
  Visitor visit;
  ProgressView* report;
  CaseTwins twins;

  void Report(const Bytes& line) const {
    if (report) LogFailure(st, *report, line);
  }

  void Unreadable(BytesView folder) const {
    // The root comes with its separator, subfolders without; the line shows both alike.
    if (!folder.empty() && folder.back() == kSep) folder.remove_suffix(1);
    Report(Cat(folder, " -> не удаётся прочитать каталог, он пропущен"_w));
  }

  // folder: as shown, ending in the separator; disk_folder: the same folder
  // with its on-disk names.
  void WalkFolder(Folder& dir, const Bytes& folder, const Bytes& disk_folder) const {
    std::vector<DirEntry> entries;
    if (!dir.List(entries)) return Unreadable(folder);
    // Names equal ignoring case stand side by side in the listing's order.
    Bytes upper, first_of_name;
    for (const DirEntry& e : entries) {
      if (st.StopFlag) return;
      if (!e.convertible) {
        Report(
            Cat("Пропущен элемент с именем вне кодовой страницы Windows-1251: "_w, folder, e.name));
        continue;
      }
      const Bytes disk_path = disk_folder + e.name;
      Bytes name = cp1251::Upper(e.name);
      // upper still holds the previous convertible name: after a.htm, A.HTM is a twin. With
      // kFirstOnly a twin folder is passed over with all its contents, as the continue comes
      // before the descent.
      if (name == upper && twins == CaseTwins::kFirstOnly) {
        st.TwinsPassedOver.insert(disk_path);
        Report(Cat(disk_path, " -> отличается от "_w, first_of_name,
                   " только регистром букв, не копируется"_w));
        continue;
      }
      if (name != upper) first_of_name = disk_path;
      upper = std::move(name);
      const Bytes path = folder + upper;
      const WalkEntry entry{path, disk_path, e, dir};
      visit(entry);
      // Folder links are visited but not entered, and entering "." or ".." would walk the same
      // folders again.
      if (e.kind != EntryKind::kFolder || entry.IsDot()) continue;
      Folder sub = dir.OpenChild(e);
      if (!sub) Unreadable(path);
      else WalkFolder(sub, path + kSep, disk_path + kSep);
    }
  }
};

}  // namespace

void WalkTree(RunState& st, const Bytes& folder, Visitor visit, ProgressView* report,
              CaseTwins twins) {
  const Walk walk{st, visit, report, twins};
  Folder root = st.Fs.OpenFolder(folder);
  if (root) walk.WalkFolder(root, folder, folder);
  else if (errno != ENOENT) walk.Unreadable(folder);
}

}  // namespace ls
