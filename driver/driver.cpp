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

Bytes SuffixText(BytesView suffix) {
  Bytes shown(suffix);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return Cat("Извините, суффикс имени файла \r\n\r\n"_w, shown,
             "\r\n\r\nсодержит разделитель каталогов, \"..\" или управляющий символ.\r\n\r\n"_w,
             "Исправьте суффикс в файле настроек !\r\n"_w);
}

Bytes OverlapText(const RunRequest& req) {
  return Cat(
      "Извините, целевой каталог \r\n\r\n"_w, AsciiUpper(req.DestDir),
      "\r\n\r\nсовпадает с исходным каталогом \r\n\r\n"_w, AsciiUpper(req.SourceDir),
      "\r\n\r\n, лежит внутри него или содержит его.\r\n\r\nВыберите другой каталог !\r\n"_w);
}

Bytes TooManyRowsText(size_t rows) {
  return Cat("Извините, таблица замены содержит "_w, std::to_string(rows),
             " строк,\r\nа допускается не более "_w, std::to_string(kMaxMarkupRows),
             ".\r\n\r\nФайлы сторонних языков не создаются.\r\n"_w);
}

// One run: the request it carries out, the state it works in, the view it
// shows in and the user it asks.
class Run {
 public:
  Run(RunState& st, const RunRequest& req, RunView& view, Prompter& ask)
      : st_(st), req_(req), view_(view), ask_(ask) {}

  // The checks of the request, with the offer to empty the destination
  // between them; false when a check refused the run.
  bool CheckRequest();
  // The three stages and the run lists; the outcome before the end of the
  // run.
  RunOutcome RunStages();
  // However the run ended: the controls released, the log aqua again, no
  // stop request left over.
  void EndOfRun();

 private:
  void Warn(const Bytes& text) { ask_.ShowMessage(MsgKind::Warning, text); }
  bool Unambiguous(BytesView path);
  void OfferCleanUp();
  size_t AppendUserRows();
  void SaveLog();
  void LinkStage();
  void TranslateStage();

  RunState& st_;
  const RunRequest& req_;
  RunView& view_;
  Prompter& ask_;
};

// A path the user named refuses the run when one of its names fits several
// entries that differ only in letter case, none spelt exactly as given:
// the run must not guess which one is meant.
bool Run::Unambiguous(BytesView path) {
  const std::optional<Bytes> part = st_.Fs.AmbiguousPart(path);
  if (part) Warn(AmbiguousText(*part));
  return !part;
}

// Empties an existing destination when the user agrees: its files first,
// then its folders.
void Run::OfferCleanUp() {
  if (!st_.Fs.IsFolder(req_.DestDir)) return;
  const Bytes d = AsciiUpper(req_.DestDir);
  const Bytes question =
      Cat("Целевой каталог \r\n\r\n"_w, d, "\r\n\r\nуже существует. Хотите очистить его\r\n"_w,
          "(без очистки файлы с одинаковыми\r\nименами будут перезаписаны) ?\r\n"_w);
  if (ask_.ShowMessage(MsgKind::ConfirmYesNo, question) != Answer::Yes) return;
  PrepareDirList(st_);  // an unwritable list must stop the clean-up before the first file goes
  view_.SetStageLine(
      Cat("Очистка целевого каталога  "_w, d, "  (включая все подкаталоги и файлы)"_w));
  view_.ClearLog();
  view_.AppendLog(Cat("=== Удаляются файлы из каталога "_w, d, " ==="));
  view_.AppendLog("  ");
  WalkTree(
      st_, req_.DestDir, [&](const WalkEntry& e) { DeleteFilePass(st_, req_, view_, e); }, &view_,
      CaseTwins::kEvery);
  view_.AppendLog("  ");
  view_.AppendLog(Cat("=== Удаляются подкаталоги из каталога "_w, d, " ==="));
  view_.AppendLog("  ");
  DeleteDirectories(st_, req_, view_);
}

bool Run::CheckRequest() {
  view_.ShowFolders(req_.SourceDir, req_.DestDir);
  view_.SetLogColor(LogColor::White);
  // Both folders resolve by the user's own spelling from here on; every
  // refusal comes before anything is deleted or written.
  const Bytes& source = FolderSpelling(req_.SourceDir, req_.SourceTyped);
  if (!req_.SourceDir.empty() && !Unambiguous(source)) return false;
  if (!req_.SourceDir.empty()) st_.Fs.Pin(req_.SourceDir, source);
  if (req_.SourceDir.empty() || !st_.Fs.IsFolder(req_.SourceDir)) {
    Warn(MissingFolderText(req_.SourceDir));
    return false;
  }
  if (req_.DestDir.empty()) {  // never write to relative paths
    Warn(MissingFolderText(req_.DestDir));
    return false;
  }
  const Bytes& dest = FolderSpelling(req_.DestDir, req_.DestTyped);
  if (!Unambiguous(dest)) return false;
  st_.Fs.Pin(req_.DestDir, dest);
  // The destination must not be the source, lie inside it or hold it: the
  // clean-up would delete the site and the copy would read what it writes.
  // Compared by what the folders are, not by how they are written.
  if (st_.Fs.FoldersOverlap(req_.SourceDir, req_.DestDir)) {
    Warn(OverlapText(req_));
    return false;
  }
  for (const Bytes* file : {&req_.StartPage, &req_.SeqName})
    if (!Unambiguous(*file)) return false;
  for (const Bytes* suffix : {&req_.AddT, &req_.AddK, &req_.AddM}) {
    if (!IsPlainSuffix(*suffix)) {
      Warn(SuffixText(*suffix));
      return false;
    }
  }
  OfferCleanUp();
  for (const Bytes* file : {&req_.StartPage, &req_.SeqName}) {
    if (!st_.Fs.FileExists(*file)) {
      Warn(MissingFileText(*file));
      return false;
    }
  }
  return true;
}

// The user rows after the page names: those of rows 1..30 with a source
// and at least one replacement. Returns how many found no room.
size_t Run::AppendUserRows() {
  size_t overflow = 0;
  for (const UserRow& row : req_.Rows) {
    if (!RowValid(row)) continue;
    if (!st_.Markup.Add(row[0], row[1], row[2], row[3])) ++overflow;
  }
  return overflow;
}

// The action log as it stands into DestDir's log file; the view hands it
// out, so that a log kept out of memory never has to come back into it.
void Run::SaveLog() {
  const Bytes path = req_.DestDir + "LogFile.txt";
  WriteResult f = st_.Fs.Create(path, req_.DestDir);
  if (!f.file) throw PlatformError::CannotCreate(path, f.error, f.refusal);
  if (!view_.WriteLog(f.file) || !f.file.Close()) throw PlatformError::UnableToWrite(path, errno);
}

// Stage 3: every translation variant through the command sequence file,
// then the list of them.
void Run::TranslateStage() {
  view_.SetStageLine(Bytes("3 этап. Перевод гипертекстовых файлов... ESC-прервать"_w));
  view_.AppendLog("  ");
  view_.AppendLog(Bytes("=== Перевод гипертекстовых файлов на английский язык ==="_w));
  view_.AppendLog("  ");
  RereadFile seq(SequencePath(req_));
  for (const Bytes& entry : st_.TransList) {
    if (st_.StopFlag) break;
    view_.AppendLog(Cat("Переводится файл "_w, entry, " ..."));
    RunSequence(st_, req_, view_, ask_, entry, seq);
    view_.Delay(100);
  }
  st_.Fs.WriteList(req_.DestDir + "trans.txt", st_.TransList, req_.DestDir);
}

// With web names, after the variants: every written page's links spelled as
// the names are on disk, counted and the broken ones listed.
void Run::LinkStage() {
  view_.SetStageLine(Bytes("Проверка ссылок на страницы и файлы сайта... ESC-прервать"_w));
  BrokenLinks broken;
  const LinkCounts counts = RunLinkPass(st_, req_, view_, broken);
  if (!st_.StopFlag) ReportLinks(st_, req_, view_, counts, broken);
}

void Run::EndOfRun() {
  view_.SetControlsLocked(false);
  view_.SetLogColor(LogColor::Aqua);
  st_.StopFlag = false;
}

RunOutcome Run::RunStages() {
  view_.SetControlsLocked(true);
  view_.SetStageLine(
      Bytes("1 этап. Копирование всех файлов в выбранный каталог... ESC-прервать"_w));
  st_.Markup.Clear();
  st_.TransList.clear();
  st_.WrittenPages.clear();
  st_.UncopiedPages.clear();
  st_.TwinsPassedOver.clear();
  st_.HtmCount = 0;
  st_.TargetTotal = 0;
  if (st_.StopFlag) return RunOutcome::Stopped;

  view_.AppendLog(Cat("=== Копирование файлов из каталога "_w, AsciiUpper(req_.SourceDir), " ==="));
  view_.AppendLog(Cat("=== в каталог "_w, AsciiUpper(req_.DestDir), " ==="));
  view_.AppendLog("  ");
  CopyPassState pass;
  RunCopyStage(st_, req_, view_, pass);

  const uint16_t h = st_.HtmCount;
  st_.TargetTotal = static_cast<uint16_t>((req_.Ticked(Variant::Translate) ? h : 0) +
                                          (req_.Ticked(Variant::Koi8) ? h : 0) +
                                          (req_.Ticked(Variant::Mac) ? h : 0));
  const size_t overflow = pass.overflow + AppendUserRows();
  if (overflow > 0) {
    Warn(TooManyRowsText(st_.Markup.Size() + overflow));
    return RunOutcome::Refused;
  }
  st_.Markup.Complete();
  st_.Markup.Save(st_.Fs, req_.DestDir);
  if (st_.StopFlag) return RunOutcome::Stopped;

  view_.SetStageLine(Bytes("2 этап. Замена строк в гипертекстовых файлах... ESC-прервать"_w));
  st_.Fs.WriteFile(req_.DestDir + "hyper.txt", JoinList(req_.Extensions), req_.DestDir);
  st_.Fs.WriteFile(req_.DestDir + "markups.txt", JoinList(st_.Markup.Sources()), req_.DestDir);
  st_.TargetDone = 0;
  view_.AppendLog("  ");
  view_.AppendLog(Bytes("=== Создание гипертекстовых файлов сторонних языков ==="_w));
  view_.AppendLog(Bytes("=== с соответствующей заменой строк внутри них ==="_w));
  view_.AppendLog("  ");
  RunReplaceStage(st_, req_, view_);
  if (req_.WebNames && !st_.StopFlag) LinkStage();
  SaveLog();
  if (st_.StopFlag) return RunOutcome::Stopped;

  if (req_.Ticked(Variant::Translate)) TranslateStage();
  return st_.StopFlag ? RunOutcome::Stopped : RunOutcome::Completed;
}

}  // namespace

RunOutcome StartCreateClick(RunState& st, const RunRequest& req, RunView& view, Prompter& ask) {
  st.Fs.ForgetNames();  // other programs may have changed the trees since
  st.FailureCount = 0;
  st.RefusedFolders.clear();
  Run run(st, req, view, ask);
  try {
    if (!run.CheckRequest()) return RunOutcome::Refused;
    const RunOutcome outcome = run.RunStages();
    run.EndOfRun();
    return outcome;
  } catch (...) {
    run.EndOfRun();
    throw;
  }
}

}  // namespace ls
