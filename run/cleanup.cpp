#include "run/cleanup.h"

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/text_lines.h"
#include "run/walk.h"
#include "state/paths.h"

namespace ls {
namespace {

constexpr int kPaceMs = 50;  // lets each status line be seen and Esc through

void LogResult(Window& win, BytesView kind, const Bytes& shown, bool done) {
  win.AppendLog(Cat(kind, shown, done ? " успешно удален"_w : " удалить не удалось..."_w));
}

void RemoveFolder(RunState& st, Window& win, const Bytes& path) {
  const Bytes shown = cp1251::AsciiUpper(path);
  win.SetCurrentActionLine(Cat("Удаляется каталог "_w, shown));
  win.Delay(kPaceMs);
  LogResult(win, "Каталог "_w, shown, st.Fs.RemoveDirectory(path));
}

Bytes DirListFile(const RunState& st) { return st.Dirs.state + "del_dir.txt"; }

}  // namespace

void PrepareDirList(RunState& st) {
  st.Fs.CreateFolders(st.Dirs.state);  // a failure shows in the write
  st.Fs.WriteFile(DirListFile(st), "");
}

void DeleteFilePass(RunState& st, Window& win, const WalkEntry& e) {
  const Bytes& path = e.path;
  // A folder link counts as a folder too, so this pass never follows one out
  // of the destination.
  if (st.Fs.IsFolder(path)) return;  // left to DeleteDirectories
  const Bytes shown = cp1251::AsciiUpper(path);
  win.SetCurrentActionLine(Cat("Удаляется файл "_w, shown));
  win.Delay(kPaceMs);
  LogResult(win, "Файл "_w, shown, st.Fs.DeleteFile(path));
}

void CollectDirPass(RunState& st, const WalkEntry& e) {
  const Bytes& path = e.path;
  if (!st.Fs.IsFolder(path)) return;
  if (path.empty() || IsDotEntry(path)) return;
  st.DirList.push_back(path);
}

void DeleteDirectories(RunState& st, Window& win) {
  st.DirList.clear();
  // No report window: the file pass has already logged every entry whose
  // name it had to pass over.
  WalkTree(st, st.DestDir, [&](const WalkEntry& e) { CollectDirPass(st, e); });

  // The list goes through the state folder and must come back readable,
  // but the folders removed are the ones this walk collected: a name holding
  // a line break, or a file changed by someone else meanwhile, must never
  // turn into paths outside the destination.
  const Bytes list_file = DirListFile(st);
  st.Fs.WriteFile(list_file, JoinList(st.DirList));
  st.Fs.ReadFile(list_file);

  // A folder stands before the folders inside it, so the reverse order
  // empties every folder before its turn comes.
  const BytesList deepest_first(st.DirList.rbegin(), st.DirList.rend());
  for (const Bytes& dir : deepest_first) RemoveFolder(st, win, dir);
  st.Fs.DeleteFile(list_file);  // a leftover does no harm: it is overwritten
}

}  // namespace ls
