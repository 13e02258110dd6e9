/*
 * Takes one entry of the source walk to its place in the destination: folders are passed over,
 * files are copied and logged, and a hypertext file's name also goes to the markup table unless
 * this pass has met it before.
 */
#include "run/copy_pass.h"

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "state/paths.h"

namespace ls {
namespace {

void AddNameRow(RunState& st, CopyPassState& pass, const Bytes& name) {
  if (!pass.names.insert(name).second) return;  // the name has its row
  // The name stays in the set even when Add refuses it, so it counts as overflow only once.
  if (!st.Markup.Add(name, InsertSuffix(name, st.AddT), InsertSuffix(name, st.AddK),
                     InsertSuffix(name, st.AddM)))
    ++pass.overflow;
}

}  // namespace

void CopyPass(RunState& st, Window& win, CopyPassState& pass, const WalkEntry& e) {
  const Bytes& path = e.path;
  const uint32_t a = st.Fs.Attributes(path);
  if (attr::IsFolder(a)) {
    if ((a & attr::kReparsePoint) && !IsDotEntry(path))
      win.AppendLog(Cat(path, " -> ссылка на каталог, не копируется"_w));
    return;
  }
  if (IsDotEntry(path)) return;
  const Bytes target = MapToDest(st, path);
  st.Fs.CreateFolders(FolderOf(target));
  win.SetCurrentActionLine(
      Cat("Файл "_w, cp1251::Upper(path), " копируется в файл "_w, cp1251::Upper(target)));
  win.Delay(50);
  st.Fs.CopyFile(path, cp1251::Lower(target));
  win.AppendLog(Cat(path, " -> ", target));
  if (!IsHypertextPath(path, pass.extensions)) return;
  // Counts files, not names: index.htm in two folders adds two here but is offered to the table
  // once.
  ++st.HtmCount;
  AddNameRow(st, pass, Bytes(FileNameOf(target)));
}

}  // namespace ls
