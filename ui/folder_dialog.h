#pragma once
// The folder chooser: a list of the current folder with its parents above
// and its subfolders below, and a list of the mounted volumes. Opening a
// folder here changes the process's current folder.
#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ls::ui {

class FolderDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FolderDialog(QWidget* parent = nullptr);

  uint8_t Accepted = 0;  // 1 after "&Принять", 0 after "&Отказ"; kept between showings
  // The folder opened in the list; no trailing '/' except the root "/".
  QString CurrentFolder() const { return current_; }

  QListWidget* FolderList;
  QComboBox* VolumeBox;
  QPushButton* ChooseButton;
  QPushButton* CancelButton;

 public slots:
  void Choose();  // "&Принять"
  void Cancel();  // "&Отказ" or Esc

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes the folder the list's and the process's current folder; false
  // (after telling the user) when the process cannot move there.
  bool OpenFolder(const QString& folder);
  void OpenItem(const QListWidgetItem* item);
  void DriveChosen(int index);
  void FillList();
  void FillDrives();
  void ShowDriveOfCurrent();

  QString current_;
  QHash<QString, QString> last_on_drive_;  // volume -> folder last opened on it
};

// The volumes a user may browse, from a mount table in the form of
// /proc/self/mounts: the root first, then the other mount points by name,
// without the kernel's pseudo file systems and without repeats.
QStringList BrowsableVolumes(const QByteArray& mount_table);

}  // namespace ls::ui
