/*
 * Edits the command sequence file named in the main window. Each opening reads that file into the
 * text box; SaveAs asks for a name, gives it to the main window, writes the text and closes. Both
 * run inside Guarded, so a platform error or a text that cannot be converted ends the step with a
 * message and leaves the editor open.
 */
#include "ui/sequence_editor.h"

#include "platform/error.h"
#include "state/paths.h"
#include "ui/chosen_name.h"
#include "ui/dialog_frame.h"
#include "ui/file_dialog.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace ls::ui {
namespace {

// A relative name completed with the current folder, for messages.
Bytes FullName(const Bytes& name) {
  // A name starting with the separator is already full; "a.seq" in folder "/w" becomes "/w/a.seq".
  if (!name.empty() && name[0] == kSep) return name;
  return CurrentDir() + kSep + name;
}

}  // namespace

SequenceEditor::SequenceEditor(RunState& st, MainWindow& main, QWidget* parent)
    : QDialog(parent),
      SequenceText(new QPlainTextEdit(this)),
      FileNameLabel(new QLabel("Label1", this)),
      SaveButton(PictureButton(this, QStyle::SP_DialogSaveButton, "&Сохранить")),
      BackButton(PictureButton(this, QStyle::SP_ArrowBack, "&Возврат")),
      st_(st),
      main_(main) {
  SetUpDialog(this, " Файл последовательности команд вызова программы-переводчика", 542, 236);
  IgnoreEscape(this);
  Place(SequenceText, 7, 7, 409, 194, "Редактируйте строки для последовательного их выполнения");
  Place(SaveButton, 428, 8, 110, 24, "Сохранение файла и возврат");
  Place(BackButton, 428, 50, 110, 24,
        "Возврaт к спредыдущему окну без сохранения \nпакетного файла");
  FileNameLabel->move(8, 213);
  FileNameLabel->adjustSize();
  // One command stays on one visible line, however long.
  SequenceText->setLineWrapMode(QPlainTextEdit::NoWrap);
  SequenceText->setTabChangesFocus(true);
  SequenceText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SequenceText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(SaveButton, &QPushButton::clicked, this, &SequenceEditor::SaveAs);
  connect(BackButton, &QPushButton::clicked, this, &SequenceEditor::Back);
}

void SequenceEditor::LoadFile() {
  Guarded(this, [this] {
    Bytes text;
    try {
      text = st_.Fs.ReadFile(main_.SeqName());
    } catch (const PlatformError& e) {
      // The file is read by the name as given, but the error carries the full path, so the user
      // sees which folder was searched.
      throw e.ForPath(FullName(main_.SeqName()));
    }
    // Reached after a successful read; a failed one leaves the earlier text and label in place.
    SequenceText->setPlainText(EditorTextFromFile(text));
    FileNameLabel->setText(FromCp(main_.SeqName()));
    FileNameLabel->adjustSize();
  });
}

void SequenceEditor::SaveAs() {
  Guarded(this, [this] {
    // Converted before the dialog opens, so text that cannot be stored stops the save before a
    // name is asked for.
    const Bytes text = FileTextFromEditor(SequenceText->toPlainText(), windowTitle().trimmed());
    FileDialogSpec request;
    request.title = " Сохранение файла последовательности команд";
    request.default_suffix = "seq";
    request.initial_name = FromCp(FileNameOf(main_.SeqName()));
    request.filter = "SEQ-файлы|*.seq|Все файлы|*.*";
    request.directory = FromCp(FolderOf(main_.SeqName()));
    request.confirm_overwrite = false;
    // Saved over the file of that name in any letter case, never a guess.
    request.settle = [this](QWidget* over, const QString& typed) {
      return SettleChosenName(st_, over, typed);
    };
    const std::optional<QString> chosen = FileDialog::Save(this, request);
    // Cancelled: the editor stays open with its text, and the sequence name is unchanged.
    if (!chosen) return;
    const Bytes name = ToCp(*chosen, "Имя файла");
    main_.SetEditText(Edit::Seq, name);  // its change handler takes the name
    st_.Fs.WriteFile(name, text);
    // Last, so that a failed write keeps the text on screen for another try.
    close();
  });
}

void SequenceEditor::Back() { close(); }

void SequenceEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window system sends such an event when a minimized window is restored; loading again then
  // would overwrite unsaved edits.
  if (event->spontaneous()) return;
  SequenceText->setFocus();
  LoadFile();
}

}  // namespace ls::ui
