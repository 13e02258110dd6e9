#include "run/passes/cleanup.h"

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/text_lines.h"
#include "run/passes/walk.h"
#include "state/failure_log.h"
#include "state/paths.h"

namespace ls {
namespace {

constexpr int kPaceMs = 50;  // lets each status line be seen and Esc through

void LogResult(RunState& st, ProgressView& view, BytesView kind, const Bytes& shown, bool done) {
  if (done) view.AppendLog(Cat(kind, shown, " успешно удален"_w));
  else LogFailure(st, view, Cat(kind, shown, " удалить не удалось..."_w));
}

// shown: the path as the walk gave it; on_disk: the folder's own names.
void RemoveFolder(RunState& st, const RunRequest& req, ProgressView& view, const Bytes& shown_path,
                  const Bytes& on_disk) {
  const Bytes shown = cp1251::AsciiUpper(shown_path);
  view.SetCurrentActionLine(Cat("Удаляется каталог "_w, shown));
  view.Delay(kPaceMs);
  LogResult(st, view, "Каталог "_w, shown, st.Fs.RemoveDirectory(on_disk, req.DestDir));
}

Bytes DirListFile(const RunState& st) { return st.Dirs.state + "del_dir.txt"; }

}  // namespace

void PrepareDirList(RunState& st) {
  st.Fs.CreateFolders(st.Dirs.state);  // a failure shows in the write
  st.Fs.ReplaceFile(DirListFile(st), "");
}

void DeleteFilePass(RunState& st, const RunRequest& req, ProgressView& view, const WalkEntry& e) {
  // A folder link counts as a folder too, so this pass never follows one out
  // of the destination.
  if (e.CountsAsFolder()) return;  // left to DeleteDirectories
  const Bytes shown = cp1251::AsciiUpper(e.path);
  view.SetCurrentActionLine(Cat("Удаляется файл "_w, shown));
  view.Delay(kPaceMs);
  // By its on-disk path (the upper-cased one may name a case twin), and
  // through no link below the destination.
  LogResult(st, view, "Файл "_w, shown, st.Fs.DeleteFile(e.disk_path, req.DestDir));
}

void CollectDirPass(RunState& st, BytesList& on_disk, const WalkEntry& e) {
  if (!e.CountsAsFolder() || e.IsDot()) return;
  st.DirList.push_back(e.path);
  on_disk.push_back(e.disk_path);
}

void DeleteDirectories(RunState& st, const RunRequest& req, ProgressView& view) {
  st.DirList.clear();
  BytesList on_disk;
  // No report: the file pass has already logged every entry it had to pass
  // over.
  WalkTree(
      st, req.DestDir, [&](const WalkEntry& e) { CollectDirPass(st, on_disk, e); }, nullptr,
      CaseTwins::kEvery);

  // The list goes through the state folder and must come back readable,
  // but the folders removed are the ones this walk collected: a name holding
  // a line break, or a file changed by someone else meanwhile, must never
  // turn into paths outside the destination.
  // A new file renamed over the name: a link left there is replaced, and
  // two clean-ups at once never write into each other's file.
  const Bytes list_file = DirListFile(st);
  st.Fs.ReplaceFile(list_file, JoinList(st.DirList));
  st.Fs.ReadFile(list_file, SIZE_MAX);  // a tree's whole list, however long

  // A folder stands before the folders inside it, so the reverse order
  // empties every folder before its turn comes.
  for (size_t k = st.DirList.size(); k-- > 0;)
    RemoveFolder(st, req, view, st.DirList[k], on_disk[k]);
  st.Fs.DeleteFile(list_file, st.Dirs.state);  // a leftover does no harm: it is replaced
}

}  // namespace ls
