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
      "autofs",  "binfmt_misc", "bpf",      "cgroup",    "cgroup2", "configfs",
      "debugfs", "devpts",      "devtmpfs", "efivarfs",  "fusectl", "hugetlbfs",
      "mqueue",  "nsfs",        "proc",     "pstore",    "ramfs",   "rpc_pipefs",
      "securityfs", "selinuxfs", "sysfs",   "tmpfs",     "tracefs", "nfsd"};
  return kPseudo.contains(type);
}

// Mount tables write a blank, tab, line feed and backslash as \ooo.
QString Unescape(const QByteArray& field) {
  QByteArray out;
  for (qsizetype i = 0; i < field.size(); ++i) {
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
  std::ifstream in("/proc/self/mounts", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return QByteArray::fromStdString(text);
}

bool CanBrowse(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isExecutable();
}

// The deepest existing folder on the way from the folder up to the root.
QString ExistingFolder(QString folder) {
  while (!QFileInfo(folder).isDir() && folder != "/") folder = QFileInfo(folder).path();
  return folder;
}

// True when the folder lies on the volume mounted at the mount point.
bool OnVolume(const QString& folder, const QString& mount_point) {
  return mount_point == "/" || folder == mount_point || folder.startsWith(mount_point + '/');
}

}  // namespace

QStringList BrowsableVolumes(const QByteArray& mount_table) {
  QStringList others;
  for (const QByteArray& line : mount_table.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3 || IsPseudo(fields[2])) continue;
    const QString point = Unescape(fields[1]);
    if (point.startsWith('/') && point != "/" && !others.contains(point)) others << point;
  }
  others.sort();
  return QStringList{"/"} + others;
}

TForm2::TForm2(QWidget* parent)
    : QDialog(parent),
      DirectoryListBox1(new QListWidget(this)),
      DriveComboBox1(new QComboBox(this)),
      BitBtn1(PictureButton(this, QStyle::SP_DialogApplyButton, "&Принять")),
      BitBtn2(PictureButton(this, QStyle::SP_DialogCancelButton, "&Отказ")),
      current_(QDir::cleanPath(QDir::currentPath())) {
  SetUpDialog(this, " Выбрать каталог", 264, 273);
  Place(DirectoryListBox1, 10, 10, 145, 222, "Дважды щелкните мышью на выбранном каталоге");
  Place(DriveComboBox1, 10, 240, 145, 22, "Выберите логический диск");
  Place(BitBtn1, 165, 9, 91, 24, "Выбор текущего каталога");
  Place(BitBtn2, 165, 50, 91, 24, "Возврат без выбора");
  DirectoryListBox1->setItemDelegate(new FolderDelegate(DirectoryListBox1));
  DirectoryListBox1->setIconSize(QSize(kItemHeight, kItemHeight - 2));
  DirectoryListBox1->setUniformItemSizes(true);
  DirectoryListBox1->installEventFilter(this);
  connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this, &TForm2::OpenItem);
  connect(DriveComboBox1, &QComboBox::activated, this, &TForm2::DriveChosen);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm2::CloseWindow);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm2::BitBtn2Click);
  FillDrives();
  FillList();
}

void TForm2::CloseWindow() {
  Accepted = 1;
  close();
}

void TForm2::BitBtn2Click() {
  Accepted = 0;
  close();
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Folders and volumes may have come and gone since the last showing.
  FillDrives();
  const QString existing = ExistingFolder(current_);
  if (existing == current_ || !OpenFolder(existing)) FillList();
  DirectoryListBox1->setFocus();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    BitBtn2->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DirectoryListBox1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenItem(DirectoryListBox1->currentItem());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TForm2::OpenFolder(const QString& folder) {
  const QString target = QDir::cleanPath(QDir(current_).absoluteFilePath(folder));
  if (!QDir::setCurrent(target)) {
    MessageBox::ShowError(this, "Cannot open folder " + target);
    return false;
  }
  current_ = target;
  FillList();
  ShowDriveOfCurrent();
  last_on_drive_[DriveComboBox1->currentText()] = current_;
  return true;
}

void TForm2::OpenItem(const QListWidgetItem* item) {
  if (item) OpenFolder(item->data(kPathRole).toString());
}

void TForm2::DriveChosen(int index) {
  const QString volume = DriveComboBox1->itemText(index);
  const QString folder = last_on_drive_.value(volume, volume);
  if (!OpenFolder(CanBrowse(folder) ? folder : volume)) ShowDriveOfCurrent();
}

void TForm2::FillList() {
  DirectoryListBox1->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const auto add = [this](const QIcon& icon, const QString& name, const QString& path, int level) {
    auto* item = new QListWidgetItem(icon, name, DirectoryListBox1);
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
  DirectoryListBox1->setCurrentRow(DirectoryListBox1->count() - 1);
  const QDir here(current_);
  for (const QString& name : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    add(closed, name, here.filePath(name), static_cast<int>(parts.size()) + 1);
}

void TForm2::FillDrives() {
  const QIcon drive = style()->standardIcon(QStyle::SP_DriveHDIcon);
  DriveComboBox1->clear();
  for (const QString& volume : BrowsableVolumes(ReadMountTable()))
    if (volume == "/" || CanBrowse(volume)) DriveComboBox1->addItem(drive, volume);
  ShowDriveOfCurrent();
}

// Selects the deepest volume that holds the current folder.
void TForm2::ShowDriveOfCurrent() {
  int best = 0;
  for (int i = 0; i < DriveComboBox1->count(); ++i) {
    const QString volume = DriveComboBox1->itemText(i);
    if (OnVolume(current_, volume) && volume.size() > DriveComboBox1->itemText(best).size()) best = i;
  }
  DriveComboBox1->setCurrentIndex(best);
}

}  // namespace ls::ui
