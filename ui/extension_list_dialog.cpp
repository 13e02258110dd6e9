#include "ui/extension_list_dialog.h"

#include "settings/config.h"
#include "ui/dialog_frame.h"
#include "ui/message_box.h"

namespace ls::ui {

TForm3::TForm3(RunState& st, Window& win, QWidget* parent)
    : QDialog(parent),
      Memo1(new QPlainTextEdit("htm\nhtml\nshtml", this)),
      BitBtn1(PictureButton(this, QStyle::SP_DialogApplyButton, "&Принять")),
      st_(st),
      win_(win) {
  SetUpDialog(this, " Список расширений", 213, 162);
  Place(Memo1, 5, 10, 99, 140,
        "Список обрабатываемых гипертекстовых файлов (при необходимости измените список)");
  Place(BitBtn1, 115, 9, 91, 24, "Возврат к основному окну");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm3::CloseWindow);
}

void TForm3::CloseWindow() {
  Guarded(this, [this] {
    WriteConfig(st_, win_);
    close();
  });
}

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) Memo1->setFocus();
}

}  // namespace ls::ui
