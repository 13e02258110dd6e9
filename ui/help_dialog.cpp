#include "ui/help_dialog.h"

#include <QDesktopServices>

namespace ls::ui {

TForm5::TForm5(RunState& st, QWidget* parent)
    : QDialog(parent),
      Memo1(new QPlainTextEdit(this)),
      Label1(new QLabel(this)),
      BitBtn1(new QPushButton(this)),
      st_(st) {
  connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
}

void TForm5::SetUrlOpenerForTests(UrlOpener) {}

void TForm5::FormActivate() {}

void TForm5::Label1Click() {}

void TForm5::BitBtn1Click() { close(); }

void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TForm5::mouseReleaseEvent(QMouseEvent* event) { QDialog::mouseReleaseEvent(event); }

}  // namespace ls::ui
