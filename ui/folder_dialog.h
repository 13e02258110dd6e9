#pragma once
// The folder chooser: a list of the current folder with its parents above
// and its subfolders below, and a list of the mounted volumes. Opening a
// folder here changes the process's current folder.
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <cstdint>

namespace ls::ui {

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);

  uint8_t Accepted = 0;  // 1 after "&Принять", 0 after "&Отказ"; kept between showings
  // The folder opened in the list; no trailing '/' except the root "/".
  QString CurrentFolder() const;

  QListWidget* DirectoryListBox1;
  QComboBox* DriveComboBox1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 public slots:
  void CloseWindow();   // "&Принять"
  void BitBtn2Click();  // "&Отказ" or Esc

 private:
  QString current_;
};

}  // namespace ls::ui
