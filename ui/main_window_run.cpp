// What a run and the settings see of the main window.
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

void TForm1::AppendLog(const Bytes& line) {
  log_.push_back(line);
  QTextCursor c(Memo1->document());
  c.movePosition(QTextCursor::End);
  // A document always holds a line: the first line of the log goes into it.
  if (log_.size() > 1) c.insertBlock();
  c.insertText(FromCp(line));
  Memo1->setTextCursor(c);
  Memo1->ensureCursorVisible();
}

void TForm1::ClearLog() {
  log_.clear();
  Memo1->clear();
}

Bytes TForm1::LogText() const { return JoinList(log_); }

void TForm1::SetLogColor(LogColor c) {
  SetBackground(Memo1, c == LogColor::Aqua ? kAqua : QColor(Qt::white));
}

void TForm1::SetActionLine(const Bytes& text) {
  LabelAction->setText(Shown(text));
  LabelAction->repaint();
}

void TForm1::SetDownLine(const Bytes& text) {
  LabelDown->setText(Shown(text));
  LabelDown->repaint();
}

void TForm1::Delay(int32_t ms) {
  PumpEvents();
  if (!pacing_ || ms <= 0) return;
  // Events are handled as they come until the time is up; the thread sleeps
  // in between.
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void TForm1::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

Answer TForm1::ShowMessage(MsgKind kind, const Bytes& text) {
  return MessageBox::Show(this, kind, Shown(text));
}

QLineEdit* TForm1::EditOf(Edit e) const {
  switch (e) {
    case Edit::Source: return EditSource;
    case Edit::Dest: return EditDest;
    case Edit::StartPage: return EditStartPage;
    case Edit::Seq: return EditSeq;
  }
  return EditSource;
}

QCheckBox* TForm1::CheckOf(Variant v) const {
  switch (v) {
    case Variant::Translate: return CheckBoxTranslate;
    case Variant::Koi8: return CheckBoxKOI8;
    case Variant::Mac: return CheckBoxMacintosh;
  }
  return CheckBoxTranslate;
}

Bytes TForm1::EditText(Edit e) const { return ToCp(EditOf(e)->text()); }

void TForm1::SetEditText(Edit e, const Bytes& text) {
  QLineEdit* edit = EditOf(e);
  const QString shown = FromCp(text);
  if (edit->text() != shown) {
    edit->setText(shown);  // the change handler runs
    return;
  }
  // The same text: the handler runs all the same, so that the run state
  // always follows the edit.
  switch (e) {
    case Edit::Source: EditSourceChange(); break;
    case Edit::Dest: EditDestChange(); break;
    case Edit::StartPage: EditStartPageChange(); break;
    case Edit::Seq: EditSeqChange(); break;
  }
}

bool TForm1::Ticked(Variant v) const { return CheckOf(v)->isChecked(); }
void TForm1::SetTicked(Variant v, bool on) { CheckOf(v)->setChecked(on); }

void TForm1::SetControlsLocked(bool locked) {
  EditSource->setReadOnly(locked);
  EditDest->setReadOnly(locked);
  EditStartPage->setReadOnly(locked);
  BitBtnStartPage->setEnabled(!locked);
  EditSeq->setReadOnly(locked);
  for (QWidget* w : std::initializer_list<QWidget*>{
           BitBtnSeq, StartCreate, BitBtnSource, BitBtnDest, BitBtnHTM, BitBtnRepl,
           CheckBoxTranslate, CheckBoxKOI8, CheckBoxMacintosh})
    w->setEnabled(!locked);
}

Bytes TForm1::HypText() const {
  if (!dialogs_.form3) return {};
  const Bytes text = ToCp(dialogs_.form3->Memo1->toPlainText());
  Bytes out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void TForm1::SetHypText(const Bytes& text) {
  if (dialogs_.form3) dialogs_.form3->Memo1->setPlainText(Shown(text));
}

Bytes TForm1::GridCell(int col, int row) const {
  return dialogs_.form4 ? dialogs_.form4->Cell(col, row) : Bytes();
}

void TForm1::SetGridCell(int col, int row, const Bytes& text) {
  if (dialogs_.form4) dialogs_.form4->SetCell(col, row, text);
}

}  // namespace ls::ui
