/*
 * Lets the user walk through folders and mounted volumes and pick one. The list shows the way from
 * the root to the current folder and the subfolders below it, while the box shows the volumes from
 * the kernel's mount table. Moves from either control go through OpenFolder, which changes the
 * process's current directory as well as current_, then brings the list and the box into line. The
 * outcome is left in Accepted.
 */
#include "ui/folder_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <fstream>
#include <iterator>

#include "ui/dialog_frame.h"
#include "ui/message_box.h"

namespace ls::ui {
namespace {

// Each list item carries its full path, which OpenItem reads, and its depth, which the delegate
// turns into an indent.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kItemHeight = 16;
constexpr int kIndent = 8;

// Draws each entry indented by its depth, as a tree drawn in a list, with
// rows 16 pixels high.
class FolderDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted = option;
    // Only the left edge moves: an entry at level 3 starts 24 pixels further right. sizeHint
    // widens the row by the same amount.
    shifted.rect.setLeft(option.rect.left() + kIndent * index.data(kLevelRole).toInt());
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + kIndent * index.data(kLevelRole).toInt(), kItemHeight};
  }
};

// The file systems of the kernel that hold no user files.
bool IsPseudo(const QByteArray& type) {
  static const QSet<QByteArray> kPseudo = {
      "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
      "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
      "mqueue",     "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
      "securityfs", "selinuxfs",   "sysfs",    "tmpfs",    "tracefs", "nfsd"};
  return kPseudo.contains(type);
}

// Mount tables write a blank, tab, line feed and backslash as \ooo.
QString Unescape(const QByteArray& field) {
  QByteArray out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    // Three more characters must follow the backslash. "my\040disk" becomes "my disk", as octal 40
    // is 32, a blank; a sequence that is not octal or exceeds 255 is kept as it stands.
    const bool octal = field[i] == '\\' && i + 3 < field.size();
    if (octal) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok && code < 256) {
        out += static_cast<char>(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return QString::fromUtf8(out);
}

QByteArray ReadMountTable() {
  // Read to the end of the stream, because files under /proc report no useful size. If it cannot
  // be opened the text is empty, and BrowsableVolumes then gives just "/".
  std::ifstream in("/proc/self/mounts", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return QByteArray::fromStdString(text);
}

bool CanBrowse(const QString& folder) {
  const QFileInfo info(folder);
  // On a folder the execute permission is what allows entering it.
  return info.isDir() && info.isExecutable();
}

// The deepest existing folder on the way from the folder up to the root.
QString ExistingFolder(QString folder) {
  while (!QFileInfo(folder).isDir() && folder != "/") folder = QFileInfo(folder).path();
  return folder;
}

// True when the folder lies on the volume mounted at the mount point.
bool OnVolume(const QString& folder, const QString& mount_point) {
  // The added slash keeps "/mnt/ab" from counting as part of "/mnt/a".
  return mount_point == "/" || folder == mount_point || folder.startsWith(mount_point + '/');
}

}  // namespace

QStringList BrowsableVolumes(const QByteArray& mount_table) {
  QStringList others;
  for (const QByteArray& line : mount_table.split('\n')) {
    // Blanks inside a field are still escaped here, so splitting is exact; Unescape must come
    // after it. In "/dev/sda2 /home ext4 rw 0 0" field 1 is the mount point and field 2 the type.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3 || IsPseudo(fields[2])) continue;
    const QString point = Unescape(fields[1]);
    if (point.startsWith('/') && point != "/" && !others.contains(point)) others << point;
  }
  others.sort();
  // The root is left out of the loop and put in front here, so it is present exactly once and
  // comes first even for an empty table.
  return QStringList{"/"} + others;
}

FolderDialog::FolderDialog(QWidget* parent)
    : QDialog(parent),
      FolderList(new QListWidget(this)),
      VolumeBox(new QComboBox(this)),
      ChooseButton(PictureButton(this, QStyle::SP_DialogApplyButton, "&Принять")),
      CancelButton(PictureButton(this, QStyle::SP_DialogCancelButton, "&Отказ")),
      current_(QDir::cleanPath(QDir::currentPath())) {
  SetUpDialog(this, " Выбрать каталог", 264, 273);
  Place(FolderList, 10, 10, 145, 222, "Дважды щелкните мышью на выбранном каталоге");
  Place(VolumeBox, 10, 240, 145, 22, "Выберите логический диск");
  Place(ChooseButton, 165, 9, 91, 24, "Выбор текущего каталога");
  Place(CancelButton, 165, 50, 91, 24, "Возврат без выбора");
  // A view does not own its delegate, so the list is made its parent to have it deleted.
  FolderList->setItemDelegate(new FolderDelegate(FolderList));
  FolderList->setIconSize(QSize(kItemHeight, kItemHeight - 2));
  FolderList->setUniformItemSizes(true);
  FolderList->installEventFilter(this);
  connect(FolderList, &QListWidget::itemDoubleClicked, this, &FolderDialog::OpenItem);
  // `activated` is sent only for the user's choices, so the setCurrentIndex in ShowDriveOfCurrent
  // does not lead back into DriveChosen.
  connect(VolumeBox, &QComboBox::activated, this, &FolderDialog::DriveChosen);
  connect(ChooseButton, &QPushButton::clicked, this, &FolderDialog::Choose);
  connect(CancelButton, &QPushButton::clicked, this, &FolderDialog::Cancel);
  FillDrives();
  FillList();
}

void FolderDialog::Choose() {
  // The folder itself needs no storing here: OpenFolder has already made it current.
  Accepted = 1;
  close();
}

void FolderDialog::Cancel() {
  Accepted = 0;
  close();
}

void FolderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Folders and volumes may have come and gone since the last showing.
  FillDrives();
  const QString existing = ExistingFolder(current_);
  // If the folder has vanished, the nearest one left above it is opened: "/a/b/c" falls back to
  // "/a" once b is gone. OpenFolder refills the list itself, so FillList is called only when
  // nothing was opened.
  if (existing == current_ || !OpenFolder(existing)) FillList();
  FolderList->setFocus();
}

void FolderDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Goes through the button so that Accepted becomes 0; QDialog's own Esc handling would close
    // the window without setting it.
    CancelButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool FolderDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FolderList && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter opens the selected folder, as a double click does, and is kept from the list and the
    // dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenItem(FolderList->currentItem());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool FolderDialog::OpenFolder(const QString& folder) {
  const QString target = QDir::cleanPath(QDir(current_).absoluteFilePath(folder));
  // The directory change comes first, since it is the step that can fail; on failure current_, the
  // list and the box keep their state.
  if (!QDir::setCurrent(target)) {
    MessageBox::ShowError(this, "Cannot open folder " + target);
    return false;
  }
  current_ = target;
  FillList();
  ShowDriveOfCurrent();
  // Must follow ShowDriveOfCurrent, which selects the volume whose name serves as the key.
  last_on_drive_[VolumeBox->currentText()] = current_;
  return true;
}

void FolderDialog::OpenItem(const QListWidgetItem* item) {
  // toString gives a separate string, which is needed because FillList deletes the item during the
  // call.
  if (item) OpenFolder(item->data(kPathRole).toString());
}

void FolderDialog::DriveChosen(int index) {
  const QString volume = VolumeBox->itemText(index);
  // Returns to the folder last opened on that volume, or to its mount point if there is none or it
  // can no longer be entered.
  const QString folder = last_on_drive_.value(volume, volume);
  // On failure the box already shows the new volume and is set back to the one in use.
  if (!OpenFolder(CanBrowse(folder) ? folder : volume)) ShowDriveOfCurrent();
}

// For "/home/docs" the rows are "/" at level 0, "home" at 1, "docs" at 2, then the subfolders of
// docs at 3.
void FolderDialog::FillList() {
  FolderList->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const auto add = [this](const QIcon& icon, const QString& name, const QString& path, int level) {
    auto* item = new QListWidgetItem(icon, name, FolderList);
    item->setData(kPathRole, path);
    item->setData(kLevelRole, level);
  };
  QString path = "/";
  add(open, "/", path, 0);
  const QStringList parts = current_.split('/', Qt::SkipEmptyParts);
  for (int level = 0; level < parts.size(); ++level) {
    path = QDir(path).filePath(parts[level]);
    add(open, parts[level], path, level + 1);
  }
  // Done before the subfolders are added, while the last row is still the current folder.
  FolderList->setCurrentRow(FolderList->count() - 1);
  const QDir here(current_);
  for (const QString& name :
       here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    add(closed, name, here.filePath(name), static_cast<int>(parts.size()) + 1);
}

void FolderDialog::FillDrives() {
  const QIcon drive = style()->standardIcon(QStyle::SP_DriveHDIcon);
  VolumeBox->clear();
  // The root is added without a check, so the box has at least one entry and index 0 is valid.
  for (const QString& volume : BrowsableVolumes(ReadMountTable()))
    if (volume == "/" || CanBrowse(volume)) VolumeBox->addItem(drive, volume);
  ShowDriveOfCurrent();
}

// Selects the deepest volume that holds the current folder.
void FolderDialog::ShowDriveOfCurrent() {
  // Index 0 is "/", which holds every folder; a longer matching mount point wins. With "/",
  // "/home" and "/home/a", the folder "/home/a/docs" selects "/home/a".
  int best = 0;
  for (int i = 0; i < VolumeBox->count(); ++i) {
    const QString volume = VolumeBox->itemText(i);
    if (OnVolume(current_, volume) && volume.size() > VolumeBox->itemText(best).size()) best = i;
  }
  VolumeBox->setCurrentIndex(best);
}

}  // namespace ls::ui
