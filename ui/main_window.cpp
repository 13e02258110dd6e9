#include "ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTimer>

#include "driver/driver.h"
#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/text_lines.h"
#include "state/edit_handlers.h"
#include "state/paths.h"
#include "ui/chosen_name.h"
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

// Names typed in the file dialogs are found in any letter case.
auto SettleIn(RunState& st) {
  return [&st](QWidget* over, const QString& chosen) { return SettleChosenName(st, over, chosen); };
}

}  // namespace

MainWindow::MainWindow(RunState& st, QWidget* parent) : QWidget(parent), st_(st) {
  BuildControls();
  ConnectHandlers();
  // Key preview: every key pressed in this window reaches PreviewKey first.
  qApp->installEventFilter(this);
}

void MainWindow::ConnectHandlers() {
  connect(SourceEdit, &QLineEdit::textChanged, this, &MainWindow::SourceChanged);
  connect(DestEdit, &QLineEdit::textChanged, this, &MainWindow::DestChanged);
  connect(StartPageEdit, &QLineEdit::textChanged, this, &MainWindow::StartPageChanged);
  connect(SequenceEdit, &QLineEdit::textChanged, this, &MainWindow::SequenceChanged);
  connect(SourceFolderButton, &QPushButton::clicked, this, &MainWindow::ChooseSourceFolder);
  connect(DestFolderButton, &QPushButton::clicked, this, &MainWindow::ChooseDestFolder);
  connect(StartPageButton, &QPushButton::clicked, this, &MainWindow::ChooseStartPage);
  connect(SequenceButton, &QPushButton::clicked, this, &MainWindow::EditSequenceFile);
  connect(ExtensionsButton, &QPushButton::clicked, this, &MainWindow::ShowExtensionList);
  connect(ReplacementsButton, &QPushButton::clicked, this, &MainWindow::ShowReplacementTable);
  connect(HelpButton, &QPushButton::clicked, this, &MainWindow::ShowHelp);
  connect(ExitButton, &QPushButton::clicked, this, &MainWindow::RequestExit);
  connect(CreateButton, &QPushButton::clicked, this, &MainWindow::StartCreateClick);
}

bool MainWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) StartUp();
  return QWidget::event(e);
}

void MainWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Desktops that keep the focus from a new window would otherwise show the
  // placeholder texts until the user clicks into it.
  if (!activated_) QTimer::singleShot(0, this, &MainWindow::StartUp);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  const bool ours = (e->type() == QEvent::KeyPress || e->type() == QEvent::Shortcut) &&
                    watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this;
  if (!ours) return false;
  if (e->type() == QEvent::Shortcut) return PressAccessKey(static_cast<QShortcutEvent*>(e)->key());
  PreviewKey(static_cast<QKeyEvent*>(e)->key());
  return false;  // the key goes on to the focused control
}

bool MainWindow::PressAccessKey(const QKeySequence& key) {
  for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
    auto* control = qobject_cast<QAbstractButton*>(w);
    if (!control || control->shortcut() != key || !control->isEnabled() || !control->isVisible())
      continue;
    // Queued: the press may open a modal window, which should not run
    // inside the shortcut's delivery.
    QMetaObject::invokeMethod(control, &QAbstractButton::click, Qt::QueuedConnection);
    return true;
  }
  return false;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (ConfirmClose()) e->accept();
  else e->ignore();
}

void MainWindow::StartUp() {
  // A second pass would replace the run's lists and reload the settings over
  // the user's changes.
  if (activated_) return;
  activated_ = true;
  Guarded(this, [this] {
    SetHintColour();
    st_.DirList.clear();
    st_.Markup.Clear();
    st_.TransList.clear();
    st_.IniName = st_.Dirs.settings + "lingsite.ini";
    LoadSettings();
    const BytesList help = SplitLines(st_.Fs.ReadFile(st_.Dirs.help));
    ClearLog();
    for (const Bytes& line : help) AppendLog(line);
    LogView->moveCursor(QTextCursor::Start);
  });
}

void MainWindow::FolderChanged(QLineEdit* edit, FolderField& field) {
  // A character the code page lacks stays as typed; the field is refused,
  // with a warning, when its text is taken.
  const std::optional<Bytes> text = TryToCp(edit->text());
  if (!text) return;
  ChangeFolderField(*text, field);
  const QString shown = FromCp(field.dir);
  if (edit->text() == shown) return;
  // The replacement runs this handler once more, nested, and it finds
  // nothing left to change. The caret stays where the user typed.
  const int caret = edit->cursorPosition();
  edit->setText(shown);
  edit->setCursorPosition(std::min(caret, static_cast<int>(shown.size())));
}

void MainWindow::SourceChanged() { FolderChanged(SourceEdit, source_); }
void MainWindow::DestChanged() { FolderChanged(DestEdit, dest_); }
void MainWindow::StartPageChanged() { TakeTyped(StartPageEdit, start_page_); }
void MainWindow::SequenceChanged() { TakeTyped(SequenceEdit, seq_name_); }

void MainWindow::TakeTyped(const QLineEdit* edit, Bytes& value) {
  if (const std::optional<Bytes> typed = TryToCp(edit->text())) value = *typed;
}

QString MainWindow::FieldName(Edit e) const {
  switch (e) {
    case Edit::Source: return SourceFrame->title().trimmed();
    case Edit::Dest: return DestFrame->title().trimmed();
    case Edit::StartPage: return StartPageButton->text().remove('&');
    case Edit::Seq: return SequenceButton->text().remove('&');
  }
  return {};
}

void MainWindow::PickFolder(BytesView caption, Edit edit) {
  FolderDialog* chooser = dialogs_.folder_dialog;
  if (!chooser) return;
  chooser->setWindowTitle(Shown(caption));
  chooser->exec();
  if (chooser->Accepted == 1) SetEditText(edit, ToCp(chooser->CurrentFolder(), FieldName(edit)));
}

void MainWindow::ChooseSourceFolder() {
  Guarded(this, [this] { PickFolder(" Исходный каталог"_w, Edit::Source); });
}

void MainWindow::ChooseDestFolder() {
  Guarded(this, [this] { PickFolder(" Целевой каталог"_w, Edit::Dest); });
}

void MainWindow::ChooseStartPage() {
  Guarded(this, [this] {
    FileDialogSpec request;
    request.title = Shown(" Выбор файла начальной страницы"_w);
    request.default_suffix = "htm";
    request.initial_name = "*.htm";
    request.filter =
        "HTM-files|*.htm|HTML-files|*.html|SHTM-files|*.shtm|SHTML-files|*.shtml|All files|*.*";
    request.directory = DialogFolder(st_, source_.dir);
    request.must_exist = true;
    request.settle = SettleIn(st_);
    const auto chosen = FileDialog::Open(this, request);
    if (!chosen) return;
    // Relative parts resolved against the current folder.
    const QString absolute = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
    SetEditText(Edit::StartPage, cp1251::Lower(ToCp(absolute, FieldName(Edit::StartPage))));
  });
}

void MainWindow::EditSequenceFile() {
  Guarded(this, [this] {
    SaveSettings();
    if (st_.Fs.FileExists(seq_name_)) {
      if (dialogs_.sequence_editor) dialogs_.sequence_editor->exec();
      return;
    }
    FileDialogSpec request;
    request.title = Shown(" Выбор файла с последовательностью команд для перевода"_w);
    request.default_suffix = "seq";
    request.initial_name = "*.seq";
    request.filter = Shown("SEQ-файлы|*.seq|Все файлы|*.*"_w);
    request.directory = DialogFolder(st_, FolderOf(seq_name_));
    request.settle = SettleIn(st_);
    const auto chosen = FileDialog::Open(this, request);
    if (!chosen) return;
    SetEditText(Edit::Seq, ToCp(*chosen, FieldName(Edit::Seq)));
    if (dialogs_.sequence_editor) dialogs_.sequence_editor->exec();
    SaveSettings();
  });
}

void MainWindow::ShowExtensionList() {
  Guarded(this, [this] {
    if (dialogs_.extension_dialog) dialogs_.extension_dialog->exec();
  });
}

void MainWindow::ShowReplacementTable() {
  Guarded(this, [this] {
    if (dialogs_.replacement_window) dialogs_.replacement_window->exec();
  });
}

void MainWindow::ShowHelp() {
  Guarded(this, [this] {
    if (dialogs_.help_dialog) dialogs_.help_dialog->exec();
  });
}

void MainWindow::RequestExit() {
  st_.StopFlag = true;
  close();
}

bool MainWindow::ConfirmClose() {
  // A failed save is shown but does not keep the window open: settings that
  // cannot be written (an installed copy, a full disk) must not leave the
  // user a window that cannot be closed.
  Guarded(this, [this] { SaveSettings(); });
  st_.StopFlag = true;
  SetLogColor(LogColor::Aqua);
  const bool close =
      MessageBox::Show(this, MsgKind::ConfirmOkCancel,
                       Shown("Вы в самом деле хотите закончить работу ?"_w)) == Answer::Ok;
  if (!close) st_.StopFlag = false;
  return close;
}

void MainWindow::PreviewKey(int key) {
  if (key != Qt::Key_Escape) return;
  st_.StopFlag = true;
  SetLogColor(LogColor::Aqua);
}

void MainWindow::StartCreateClick() {
  // A press during the clean-up, before the controls are locked, never
  // starts a run inside the run.
  if (running_) return;
  running_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{running_};
  // A stop asked for while no run went (Esc) is not this run's.
  st_.StopFlag = false;
  // The request is taken whole before the run begins: a text the code page
  // lacks stops it with its warning before anything changes.
  Guarded(this, [this] { ls::StartCreateClick(st_, TakeRequest(), *this, *this); });
}

}  // namespace ls::ui
