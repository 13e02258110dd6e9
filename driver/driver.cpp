#include "driver/driver.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/error.h"
#include "platform/text_lines.h"
#include "run/links/link_pass.h"
#include "run/passes/cleanup.h"
#include "run/passes/copy_pass.h"
#include "run/passes/replace_pass.h"
#include "run/passes/walk.h"
#include "state/edit_handlers.h"
#include "state/paths.h"
#include "translate/sequence.h"

namespace ls {
namespace {

using cp1251::AsciiUpper;

void Warn(Window& win, const Bytes& text) { win.ShowMessage(MsgKind::Warning, text); }

Bytes MissingFolderText(BytesView dir) {
  return Cat("Извините, каталог \r\n\r\n"_w, AsciiUpper(dir),
             "\r\n\r\nне существует или недоступен.\r\n\r\nВыберите нужный каталог !\r\n"_w);
}

Bytes MissingFileText(BytesView file) {
  return Cat("Извините, файл \r\n\r\n"_w, AsciiUpper(file),
             "\r\n\r\nне существует или недоступен.\r\n\r\nВыберите нужный файл !\r\n"_w);
}

Bytes AmbiguousText(BytesView part) {
  return Cat(
      "Извините, имя \r\n\r\n"_w, AsciiUpper(part),
      "\r\n\r\nподходит к нескольким файлам или каталогам, которые\r\n"_w,
      "различаются только регистром букв.\r\n\r\nУкажите имя точно, с учётом регистра !\r\n"_w);
}

// A path the user named refuses the run when one of its names fits several
// entries that differ only in letter case, none spelt exactly as given:
// the run must not guess which one is meant.
bool Unambiguous(RunState& st, Window& win, BytesView path) {
  const std::optional<Bytes> part = st.Fs.AmbiguousPart(path);
  if (part) Warn(win, AmbiguousText(*part));
  return !part;
}

Bytes SuffixText(BytesView suffix) {
  Bytes shown(suffix);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return Cat("Извините, суффикс имени файла \r\n\r\n"_w, shown,
             "\r\n\r\nсодержит разделитель каталогов, \"..\" или управляющий символ.\r\n\r\n"_w,
             "Исправьте суффикс в файле настроек !\r\n"_w);
}

// The destination must not be the source, lie inside it or hold it: the
// clean-up would delete the site and the copy would read what it writes.
// Compared by what the folders are, not by how they are written.
bool Overlaps(RunState& st) { return st.Fs.FoldersOverlap(st.SourceDir, st.DestDir); }

Bytes OverlapText(const RunState& st) {
  return Cat(
      "Извините, целевой каталог \r\n\r\n"_w, AsciiUpper(st.DestDir),
      "\r\n\r\nсовпадает с исходным каталогом \r\n\r\n"_w, AsciiUpper(st.SourceDir),
      "\r\n\r\n, лежит внутри него или содержит его.\r\n\r\nВыберите другой каталог !\r\n"_w);
}

Bytes TooManyRowsText(size_t rows) {
  return Cat("Извините, таблица замены содержит "_w, std::to_string(rows),
             " строк,\r\nа допускается не более "_w, std::to_string(kMaxMarkupRows),
             ".\r\n\r\nФайлы сторонних языков не создаются.\r\n"_w);
}

// Empties an existing destination when the user agrees: its files first,
// then its folders.
void OfferCleanUp(RunState& st, Window& win) {
  if (!st.Fs.IsFolder(st.DestDir)) return;
  const Bytes d = AsciiUpper(st.DestDir);
  const Bytes question =
      Cat("Целевой каталог \r\n\r\n"_w, d, "\r\n\r\nуже существует. Хотите очистить его\r\n"_w,
          "(без очистки файлы с одинаковыми\r\nименами будут перезаписаны) ?\r\n"_w);
  if (win.ShowMessage(MsgKind::ConfirmYesNo, question) != Answer::Yes) return;
  PrepareDirList(st);  // an unwritable list must stop the clean-up before the first file goes
  win.SetStageLine(
      Cat("Очистка целевого каталога  "_w, d, "  (включая все подкаталоги и файлы)"_w));
  win.ClearLog();
  win.AppendLog(Cat("=== Удаляются файлы из каталога "_w, d, " ==="));
  win.AppendLog("  ");
  WalkTree(
      st, st.DestDir, [&](const WalkEntry& e) { DeleteFilePass(st, win, e); }, &win,
      CaseTwins::kEvery);
  win.AppendLog("  ");
  win.AppendLog(Cat("=== Удаляются подкаталоги из каталога "_w, d, " ==="));
  win.AppendLog("  ");
  DeleteDirectories(st, win);
}

// The checks of the request, with the offer to empty the destination
// between them; false when a check refused the run.
bool CheckRequest(RunState& st, Window& win) {
  win.SetEditText(Edit::Source, win.EditText(Edit::Source));
  win.SetEditText(Edit::Dest, win.EditText(Edit::Dest));
  win.SetLogColor(LogColor::White);
  // Both folders resolve by the user's own spelling from here on; every
  // refusal comes before anything is deleted or written.
  const Bytes& source = FolderSpelling(st.SourceDir, st.SourceTyped);
  if (!st.SourceDir.empty() && !Unambiguous(st, win, source)) return false;
  if (!st.SourceDir.empty()) st.Fs.Pin(st.SourceDir, source);
  if (st.SourceDir.empty() || !st.Fs.IsFolder(st.SourceDir)) {
    Warn(win, MissingFolderText(st.SourceDir));
    return false;
  }
  if (st.DestDir.empty()) {  // never write to relative paths
    Warn(win, MissingFolderText(st.DestDir));
    return false;
  }
  const Bytes& dest = FolderSpelling(st.DestDir, st.DestTyped);
  if (!Unambiguous(st, win, dest)) return false;
  st.Fs.Pin(st.DestDir, dest);
  if (Overlaps(st)) {
    Warn(win, OverlapText(st));
    return false;
  }
  for (const Bytes* file : {&st.StartPage, &st.SeqName})
    if (!Unambiguous(st, win, *file)) return false;
  for (const Bytes* suffix : {&st.AddT, &st.AddK, &st.AddM}) {
    if (!IsPlainSuffix(*suffix)) {
      Warn(win, SuffixText(*suffix));
      return false;
    }
  }
  OfferCleanUp(st, win);
  for (const Bytes* file : {&st.StartPage, &st.SeqName}) {
    if (!st.Fs.FileExists(*file)) {
      Warn(win, MissingFileText(*file));
      return false;
    }
  }
  return true;
}

// The user rows after the page names: rows 1..30 of the grid with a source
// and at least one replacement. Returns how many found no room.
size_t AppendUserRows(RunState& st, Window& win) {
  size_t overflow = 0;
  for (int r = 1; r <= kUserRows; ++r) {
    Bytes cell[5];
    for (int c = 1; c <= 4; ++c) cell[c] = win.GridCell(c, r);
    if (cell[1].empty() || (cell[2].empty() && cell[3].empty() && cell[4].empty())) continue;
    if (!st.Markup.Add(cell[1], cell[2], cell[3], cell[4])) ++overflow;
  }
  return overflow;
}

// The action log as it stands into DestDir's log file; the window hands it
// out, so that a log kept out of memory never has to come back into it.
void SaveLog(RunState& st, Window& win) {
  const Bytes path = st.DestDir + "LogFile.txt";
  WriteResult f = st.Fs.Create(path, st.DestDir);
  if (!f.file) throw PlatformError::CannotCreate(path, f.error, f.refusal);
  if (!win.WriteLog(f.file) || !f.file.Close()) throw PlatformError::UnableToWrite(path, errno);
}

// Stage 3: every translation variant through the command sequence file,
// then the list of them.
void TranslateStage(RunState& st, Window& win) {
  win.SetStageLine(Bytes("3 этап. Перевод гипертекстовых файлов... ESC-прервать"_w));
  win.AppendLog("  ");
  win.AppendLog(Bytes("=== Перевод гипертекстовых файлов на английский язык ==="_w));
  win.AppendLog("  ");
  if (st.Priority > 3) st.Priority = 3;
  RereadFile seq(SequencePath(st));
  for (const Bytes& entry : st.TransList) {
    if (st.StopFlag) break;
    win.AppendLog(Cat("Переводится файл "_w, entry, " ..."));
    RunSequence(st, win, entry, seq);
    win.Delay(100);
  }
  st.Fs.WriteList(st.DestDir + "trans.txt", st.TransList, st.DestDir);
}

// With web names, after the variants: every written page's links spelled as
// the names are on disk, counted and the broken ones listed.
void LinkStage(RunState& st, Window& win) {
  win.SetStageLine(Bytes("Проверка ссылок на страницы и файлы сайта... ESC-прервать"_w));
  BrokenLinks broken;
  const LinkCounts counts = RunLinkPass(st, win, broken);
  if (!st.StopFlag) ReportLinks(st, win, counts, broken);
}

// However the run ended: the controls released, the log aqua again, no
// stop request left over.
void EndOfRun(RunState& st, Window& win) {
  win.SetControlsLocked(false);
  win.SetLogColor(LogColor::Aqua);
  st.StopFlag = false;
}

// The three stages and the run lists; the outcome before the end of the run.
RunOutcome RunStages(RunState& st, Window& win) {
  win.SetControlsLocked(true);
  win.SetStageLine(Bytes("1 этап. Копирование всех файлов в выбранный каталог... ESC-прервать"_w));
  st.Markup.Clear();
  st.TransList.clear();
  st.WebNames = win.WebNames();
  st.WrittenPages.clear();
  st.UncopiedPages.clear();
  st.TwinsPassedOver.clear();
  st.HtmCount = 0;
  st.TargetTotal = 0;
  if (st.StopFlag) return RunOutcome::Stopped;

  win.AppendLog(Cat("=== Копирование файлов из каталога "_w, AsciiUpper(st.SourceDir), " ==="));
  win.AppendLog(Cat("=== в каталог "_w, AsciiUpper(st.DestDir), " ==="));
  win.AppendLog("  ");
  CopyPassState pass;
  pass.extensions = SplitLines(win.ExtensionListText());
  RunCopyStage(st, win, pass);

  const uint16_t h = st.HtmCount;
  st.TargetTotal = static_cast<uint16_t>((win.Ticked(Variant::Translate) ? h : 0) +
                                         (win.Ticked(Variant::Koi8) ? h : 0) +
                                         (win.Ticked(Variant::Mac) ? h : 0));
  const size_t overflow = pass.overflow + AppendUserRows(st, win);
  if (overflow > 0) {
    Warn(win, TooManyRowsText(st.Markup.Size() + overflow));
    return RunOutcome::Refused;
  }
  st.Markup.Complete();
  st.Markup.Save(st.Fs, st.DestDir);
  if (st.StopFlag) return RunOutcome::Stopped;

  win.SetStageLine(Bytes("2 этап. Замена строк в гипертекстовых файлах... ESC-прервать"_w));
  st.Fs.WriteFile(st.DestDir + "hyper.txt", JoinList(pass.extensions), st.DestDir);
  st.Fs.WriteFile(st.DestDir + "markups.txt", JoinList(st.Markup.Sources()), st.DestDir);
  st.TargetDone = 0;
  win.AppendLog("  ");
  win.AppendLog(Bytes("=== Создание гипертекстовых файлов сторонних языков ==="_w));
  win.AppendLog(Bytes("=== с соответствующей заменой строк внутри них ==="_w));
  win.AppendLog("  ");
  RunReplaceStage(st, win, pass.extensions);
  if (st.WebNames && !st.StopFlag) LinkStage(st, win);
  SaveLog(st, win);
  if (st.StopFlag) return RunOutcome::Stopped;

  if (win.Ticked(Variant::Translate)) TranslateStage(st, win);
  return st.StopFlag ? RunOutcome::Stopped : RunOutcome::Completed;
}

}  // namespace

RunOutcome StartCreateClick(RunState& st, Window& win) {
  st.Fs.ForgetNames();  // other programs may have changed the trees since
  st.FailureCount = 0;
  st.RefusedFolders.clear();
  try {
    if (!CheckRequest(st, win)) return RunOutcome::Refused;
    const RunOutcome outcome = RunStages(st, win);
    EndOfRun(st, win);
    return outcome;
  } catch (...) {
    EndOfRun(st, win);
    throw;
  }
}

}  // namespace ls
