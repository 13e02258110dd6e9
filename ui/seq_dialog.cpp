/*
 * Builds a dialog with a text box, a label and two buttons, each button closing it.
 */
#include "ui/seq_dialog.h"

namespace ls::ui {

// The child widgets belong to the dialog, which deletes them; st and win are kept as references
// and must outlive it.
TForm6::TForm6(RunState& st, Window& win, QWidget* parent)
    : QDialog(parent),
      MemoSeq(new QPlainTextEdit(this)),
      Label1(new QLabel("Label1", this)),
      BitBtn1(new QPushButton(this)),
      BitBtn2(new QPushButton(this)),
      st_(st),
      win_(win) {
  connect(BitBtn1, &QPushButton::clicked, this, &TForm6::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm6::BitBtn2Click);
}

void TForm6::FormActivate() {}

void TForm6::BitBtn1Click() { close(); }

void TForm6::BitBtn2Click() { close(); }

void TForm6::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

}  // namespace ls::ui
