#include "ui/folder_dialog.h"

#include <QDir>

namespace ls::ui {

TForm2::TForm2(QWidget* parent)
    : QDialog(parent),
      DirectoryListBox1(new QListWidget(this)),
      DriveComboBox1(new QComboBox(this)),
      BitBtn1(new QPushButton(this)),
      BitBtn2(new QPushButton(this)),
      current_(QDir::currentPath()) {
  connect(BitBtn1, &QPushButton::clicked, this, &TForm2::CloseWindow);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm2::BitBtn2Click);
}

QString TForm2::CurrentFolder() const { return current_; }

void TForm2::CloseWindow() {
  Accepted = 1;
  close();
}

void TForm2::BitBtn2Click() {
  Accepted = 0;
  close();
}

}  // namespace ls::ui
