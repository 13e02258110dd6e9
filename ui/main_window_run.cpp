// What a run shows and asks in the main window, and the controls one by one.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/text_lines.h"
#include "ui/extension_list_dialog.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/replacement_table_window.h"
#include "ui/text.h"
#include "ui/window_look.h"

namespace ls::ui {

void MainWindow::AppendLog(const Bytes& line) {
  log_.push_back(line);
  QTextCursor c(LogView->document());
  c.movePosition(QTextCursor::End);
  // A document always holds a line: the first line of the log goes into it.
  if (log_.size() > 1) c.insertBlock();
  c.insertText(FromCp(line));
  LogView->setTextCursor(c);
  LogView->ensureCursorVisible();
}

void MainWindow::ClearLog() {
  log_.clear();
  LogView->clear();
}

Bytes MainWindow::LogText() const { return JoinList(log_); }

void MainWindow::SetLogColor(LogColor c) {
  SetBackground(LogView, c == LogColor::Aqua ? kAqua : QColor(Qt::white));
}

void MainWindow::SetStageLine(const Bytes& text) {
  StageLabel->setText(Shown(text));
  StageLabel->repaint();
}

void MainWindow::SetCurrentActionLine(const Bytes& text) {
  CurrentActionLabel->setText(Shown(text));
  CurrentActionLabel->repaint();
}

void MainWindow::Delay(int32_t ms) {
  PumpEvents();
  if (!pacing_ || ms <= 0) return;
  // Events are handled as they come until the time is up; the thread sleeps
  // in between.
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void MainWindow::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The window always paces (only tests turn it off), so the user's pause is
// one more paced wait.
void MainWindow::UserPause(int32_t ms) { Delay(ms); }

Answer MainWindow::ShowMessage(MsgKind kind, const Bytes& text) {
  return MessageBox::Show(this, kind, Shown(text));
}

QLineEdit* MainWindow::EditOf(Edit e) const {
  switch (e) {
    case Edit::Source: return SourceEdit;
    case Edit::Dest: return DestEdit;
    case Edit::StartPage: return StartPageEdit;
    case Edit::Seq: return SequenceEdit;
  }
  return SourceEdit;
}

QCheckBox* MainWindow::CheckOf(Variant v) const {
  switch (v) {
    case Variant::Translate: return TranslateCheck;
    case Variant::Koi8: return Koi8Check;
    case Variant::Mac: return MacCheck;
  }
  return TranslateCheck;
}

void MainWindow::ShowFolders(const Bytes& source, const Bytes& dest) {
  SetEditText(Edit::Source, source);
  SetEditText(Edit::Dest, dest);
}

Bytes MainWindow::EditText(Edit e) const { return ToCp(EditOf(e)->text(), FieldName(e)); }

void MainWindow::SetEditText(Edit e, const Bytes& text) {
  QLineEdit* edit = EditOf(e);
  const QString shown = FromCp(text);
  if (edit->text() != shown) {
    edit->setText(shown);  // the change handler runs
    return;
  }
  // The same text: the handler runs all the same, so that the run state
  // always follows the edit.
  switch (e) {
    case Edit::Source: SourceChanged(); break;
    case Edit::Dest: DestChanged(); break;
    case Edit::StartPage: StartPageChanged(); break;
    case Edit::Seq: SequenceChanged(); break;
  }
}

void MainWindow::SetControlsLocked(bool locked) {
  SourceEdit->setReadOnly(locked);
  DestEdit->setReadOnly(locked);
  StartPageEdit->setReadOnly(locked);
  StartPageButton->setEnabled(!locked);
  SequenceEdit->setReadOnly(locked);
  for (QWidget* w : std::initializer_list<QWidget*>{
           SequenceButton, CreateButton, SourceFolderButton, DestFolderButton, ExtensionsButton,
           ReplacementsButton, TranslateCheck, Koi8Check, MacCheck, WebNamesCheck})
    w->setEnabled(!locked);
}

Bytes MainWindow::ExtensionListText() const {
  const ExtensionListDialog* list = dialogs_.extension_dialog;
  if (!list) return {};
  return FileTextFromEditor(list->ExtensionsEdit->toPlainText(), list->windowTitle().trimmed());
}

void MainWindow::SetExtensionListText(const Bytes& text) {
  if (dialogs_.extension_dialog)
    dialogs_.extension_dialog->ExtensionsEdit->setPlainText(Shown(text));
}

Bytes MainWindow::GridCell(int col, int row) const {
  return dialogs_.replacement_window ? dialogs_.replacement_window->Cell(col, row) : Bytes();
}

void MainWindow::SetGridCell(int col, int row, const Bytes& text) {
  if (dialogs_.replacement_window) dialogs_.replacement_window->SetCell(col, row, text);
}

}  // namespace ls::ui
