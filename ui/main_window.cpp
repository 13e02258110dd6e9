#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/text_lines.h"
#include "driver/driver.h"
#include "state/edit_handlers.h"
#include "state/paths.h"
#include "settings/config.h"
#include "ui/extension_list_dialog.h"
#include "ui/file_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/help_dialog.h"
#include "ui/message_box.h"
#include "ui/replacement_table_window.h"
#include "ui/sequence_editor.h"
#include "ui/text.h"
#include "ui/window_look.h"

namespace ls::ui {
namespace {

// The on-disk form of a folder for a file dialog to open; empty: the
// current folder.
QString DialogFolder(RunState& st, BytesView folder) {
  if (folder.empty()) return {};
  return QDir::cleanPath(QString::fromStdString(st.Fs.Native(folder)));
}

// Relative parts resolved against the current folder.
Bytes Absolute(BytesView path) {
  return ToCp(QDir::cleanPath(QFileInfo(FromCp(path)).absoluteFilePath()));
}

}  // namespace

TForm1::TForm1(RunState& st, QWidget* parent) : QWidget(parent), st_(st) {
  BuildControls();
  ConnectHandlers();
  // Key preview: every key pressed in this window reaches FormKeyDown first.
  qApp->installEventFilter(this);
}

void TForm1::ConnectHandlers() {
  connect(EditSource, &QLineEdit::textChanged, this, &TForm1::EditSourceChange);
  connect(EditDest, &QLineEdit::textChanged, this, &TForm1::EditDestChange);
  connect(EditStartPage, &QLineEdit::textChanged, this, &TForm1::EditStartPageChange);
  connect(EditSeq, &QLineEdit::textChanged, this, &TForm1::EditSeqChange);
  connect(BitBtnSource, &QPushButton::clicked, this, &TForm1::BitBtnSourceClick);
  connect(BitBtnDest, &QPushButton::clicked, this, &TForm1::BitBtnDestClick);
  connect(BitBtnStartPage, &QPushButton::clicked, this, &TForm1::BitBtnStartPageClick);
  connect(BitBtnSeq, &QPushButton::clicked, this, &TForm1::BitBtnSeqClick);
  connect(BitBtnHTM, &QPushButton::clicked, this, &TForm1::BitBtnHTMClick);
  connect(BitBtnRepl, &QPushButton::clicked, this, &TForm1::BitBtnReplClick);
  connect(BitBtnHelp, &QPushButton::clicked, this, &TForm1::BitBtnHelpClick);
  connect(BitBtnExit, &QPushButton::clicked, this, &TForm1::BitBtnExitClick);
  connect(StartCreate, &QPushButton::clicked, this, &TForm1::StartCreateClick);
}

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Desktops that keep the focus from a new window would otherwise show the
  // placeholder texts until the user clicks into it.
  if (!activated_) QTimer::singleShot(0, this, &TForm1::FormActivate);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this)
    FormKeyDown(static_cast<QKeyEvent*>(e)->key());
  return false;  // the key goes on to the focused control
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (FormClose())
    e->accept();
  else
    e->ignore();
}

void TForm1::FormActivate() {
  // A second pass would replace the run's lists and reload the settings over
  // the user's changes.
  if (activated_) return;
  activated_ = true;
  Guarded(this, [this] {
    SetHintColour();
    for (BytesList* l : {&st_.DirList, &st_.MarkupSrc, &st_.MarkupTrn, &st_.MarkupKoi,
                         &st_.MarkupMac, &st_.TransList})
      l->clear();
    st_.IniName = st_.ProgramDir + "lingsite.ini";
    ReadConfig(st_, *this);
    const BytesList help = SplitLines(st_.Fs.ReadFile(st_.ProgramDir + "lingsite.txt"));
    ClearLog();
    for (const Bytes& line : help) AppendLog(line);
    Memo1->moveCursor(QTextCursor::Start);
  });
}

void TForm1::FolderChange(QLineEdit* edit, Bytes& dir) {
  dir = NormaliseFolder(ToCp(edit->text()));
  const QString shown = FromCp(dir);
  if (edit->text() == shown) return;
  // The replacement runs this handler once more, nested, and it finds
  // nothing left to change. The caret stays where the user typed.
  const int caret = edit->cursorPosition();
  edit->setText(shown);
  edit->setCursorPosition(std::min(caret, static_cast<int>(shown.size())));
}

void TForm1::EditSourceChange() { FolderChange(EditSource, st_.SourceDir); }
void TForm1::EditDestChange() { FolderChange(EditDest, st_.DestDir); }
void TForm1::EditStartPageChange() { st_.StartPage = ToCp(EditStartPage->text()); }
void TForm1::EditSeqChange() { st_.SeqName = ToCp(EditSeq->text()); }

void TForm1::PickFolder(BytesView caption, Edit edit) {
  TForm2* chooser = dialogs_.form2;
  if (!chooser) return;
  chooser->setWindowTitle(Shown(caption));
  chooser->exec();
  if (chooser->Accepted == 1) SetEditText(edit, ToCp(chooser->CurrentFolder()));
}

void TForm1::BitBtnSourceClick() {
  Guarded(this, [this] { PickFolder(" Исходный каталог"_w, Edit::Source); });
}

void TForm1::BitBtnDestClick() {
  Guarded(this, [this] { PickFolder(" Целевой каталог"_w, Edit::Dest); });
}

void TForm1::BitBtnStartPageClick() {
  Guarded(this, [this] {
    FileDialogSpec request;
    request.title = Shown(" Выбор файла начальной страницы"_w);
    request.default_suffix = "htm";
    request.initial_name = "*.htm";
    request.filter = "HTM-files|*.htm|HTML-files|*.html|SHTM-files|*.shtm|SHTML-files|*.shtml|All files|*.*";
    request.directory = DialogFolder(st_, st_.SourceDir);
    request.must_exist = true;
    const auto chosen = FileDialog::Open(this, request);
    if (!chosen) return;
    st_.StartPage = cp1251::Lower(ToCp(*chosen));
    SetEditText(Edit::StartPage, cp1251::Lower(Absolute(st_.StartPage)));
  });
}

void TForm1::BitBtnSeqClick() {
  Guarded(this, [this] {
    WriteConfig(st_, *this);
    if (st_.Fs.FileExists(st_.SeqName)) {
      if (dialogs_.form6) dialogs_.form6->exec();
      return;
    }
    FileDialogSpec request;
    request.title = Shown(" Выбор файла с последовательностью команд для перевода"_w);
    request.default_suffix = "seq";
    request.initial_name = "*.seq";
    request.filter = Shown("SEQ-файлы|*.seq|Все файлы|*.*"_w);
    request.directory = DialogFolder(st_, FolderOf(st_.SeqName));
    const auto chosen = FileDialog::Open(this, request);
    if (!chosen) return;
    SetEditText(Edit::Seq, ToCp(*chosen));
    if (dialogs_.form6) dialogs_.form6->exec();
    WriteConfig(st_, *this);
  });
}

void TForm1::BitBtnHTMClick() {
  Guarded(this, [this] {
    if (dialogs_.form3) dialogs_.form3->exec();
  });
}

void TForm1::BitBtnReplClick() {
  Guarded(this, [this] {
    if (dialogs_.form4) dialogs_.form4->exec();
  });
}

void TForm1::BitBtnHelpClick() {
  Guarded(this, [this] {
    if (dialogs_.form5) dialogs_.form5->exec();
  });
}

void TForm1::BitBtnExitClick() {
  st_.StopFlag = true;
  close();
}

bool TForm1::FormClose() {
  bool close = false;
  // Unwritable settings end the request before anything else changes.
  Guarded(this, [&] {
    WriteConfig(st_, *this);
    st_.StopFlag = true;
    SetLogColor(LogColor::Aqua);
    close = MessageBox::Show(this, MsgKind::ConfirmOkCancel,
                             Shown("Вы в самом деле хотите закончить работу ?"_w)) == Answer::Ok;
    if (!close) st_.StopFlag = false;
  });
  return close;
}

void TForm1::FormKeyDown(int key) {
  if (key != Qt::Key_Escape) return;
  st_.StopFlag = true;
  SetLogColor(LogColor::Aqua);
}

void TForm1::StartCreateClick() {
  // A press during the clean-up, before the controls are locked, never
  // starts a run inside the run.
  if (running_) return;
  running_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{running_};
  Guarded(this, [this] { ls::StartCreateClick(st_, *this); });
}

}  // namespace ls::ui
