#include "ui/sequence_editor.h"

#include "platform/error.h"
#include "state/paths.h"
#include "ui/dialog_frame.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace ls::ui {
namespace {

// A relative name completed with the current folder, for messages.
Bytes FullName(const Bytes& name) {
  if (!name.empty() && name[0] == kSep) return name;
  return CurrentDir() + kSep + name;
}

}  // namespace

TForm6::TForm6(RunState& st, Window& win, QWidget* parent)
    : QDialog(parent),
      MemoSeq(new QPlainTextEdit(this)),
      Label1(new QLabel("Label1", this)),
      BitBtn1(PictureButton(this, QStyle::SP_DialogSaveButton, "&Сохранить")),
      BitBtn2(PictureButton(this, QStyle::SP_ArrowBack, "&Возврат")),
      st_(st),
      win_(win) {
  SetUpDialog(this, " Файл последовательности команд вызова программы-переводчика", 542, 236);
  Place(MemoSeq, 7, 7, 409, 194, "Редактируйте строки для последовательного их выполнения");
  Place(BitBtn1, 428, 8, 110, 24, "Сохранение файла и возврат");
  Place(BitBtn2, 428, 50, 110, 24,
        "Возврaт к спредыдущему окну без сохранения \nпакетного файла");
  Label1->move(8, 213);
  Label1->adjustSize();
  MemoSeq->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoSeq->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoSeq->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm6::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm6::BitBtn2Click);
}

void TForm6::FormActivate() {
  Guarded(this, [this] {
    Bytes text;
    try {
      text = st_.Fs.ReadFile(st_.SeqName);
    } catch (const PlatformError&) {
      throw PlatformError::CannotOpen(FullName(st_.SeqName));
    }
    MemoSeq->setPlainText(MemoFromFile(text));
    Label1->setText(FromCp(st_.SeqName));
    Label1->adjustSize();
  });
}

void TForm6::BitBtn1Click() {
  Guarded(this, [this] {
    FileDialogSpec request;
    request.title = " Сохранение файла последовательности команд";
    request.default_suffix = "seq";
    request.initial_name = FromCp(FileNameOf(st_.SeqName));
    request.filter = "SEQ-файлы|*.seq|Все файлы|*.*";
    request.directory = FromCp(FolderOf(st_.SeqName));
    request.confirm_overwrite = false;
    const std::optional<QString> chosen = FileDialog::Save(this, request);
    if (!chosen) return;
    const Bytes name = ToCp(*chosen);
    // A name Windows-1251 cannot spell would be written under another name.
    if (FromCp(name) != *chosen) throw PlatformError::CannotCreate(name);
    win_.SetEditText(Edit::Seq, name);
    st_.SeqName = name;
    st_.Fs.WriteFile(name, MemoToFile(MemoSeq->toPlainText()));
    close();
  });
}

void TForm6::BitBtn2Click() { close(); }

void TForm6::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  MemoSeq->setFocus();
  FormActivate();
}

}  // namespace ls::ui
