// The folder chooser, extension list, help window and sequence editor, with
// real widgets on the offscreen platform.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTest>
#include <filesystem>

#include "platform/fs.h"
#include "state/memory_window.h"
#include "support/temp_tree.h"
#include "ui/authors_address.h"
#include "ui/extension_list_dialog.h"
#include "ui/file_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/help_dialog.h"
#include "ui/message_box.h"
#include "ui/sequence_editor.h"
#include "ui/text.h"

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ls::ui {
namespace {

using test::TempTree;
using test::W;

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Every test gets its own folder as the program's folder, answers every
// box and gets the process's current folder back afterwards.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBox::ResetForTests();
    MessageBox::SetAnswerAll(true);
    FileDialog::ResetForTests();
    st.ProgramDir = t.Root();
    st.IniName = t.Root() + "lingsite.ini";
  }
  void TearDown() override {
    QDir::setCurrent(saved_cwd_);
    MessageBox::ResetForTests();
    FileDialog::ResetForTests();
    TForm5::SetUrlOpenerForTests({});
  }
  // Texts of the error boxes shown so far.
  static QStringList Errors() {
    QStringList out;
    for (const auto& shown : MessageBox::History())
      if (shown.kind == MsgKind::Error) out << shown.text;
    return out;
  }

  TempTree t;
  RunState st;
  MemoryWindow win{st};
  QString root = Q(t.Path());

 private:
  QString saved_cwd_ = QDir::currentPath();
};

// ---- folder chooser ------------------------------------------------------

class FolderChooser : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(QDir::setCurrent(root));
  }
  static QStringList Entries(const TForm2& d) {
    QStringList out;
    for (int i = 0; i < d.DirectoryListBox1->count(); ++i) out << d.DirectoryListBox1->item(i)->text();
    return out;
  }
  static QListWidgetItem* Entry(const TForm2& d, const QString& name) {
    const auto found = d.DirectoryListBox1->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.last();
  }
  static void DoubleClick(TForm2& d, const QString& name) {
    QListWidgetItem* item = Entry(d, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    d.DirectoryListBox1->doItemsLayout();  // normally done when events are next handled
    const QRect r = d.DirectoryListBox1->visualItemRect(item);
    // The window system sends a click before the double click.
    QTest::mouseClick(d.DirectoryListBox1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(d.DirectoryListBox1->viewport(), Qt::LeftButton, {}, r.center());
  }
};

TEST_F(FolderChooser, AcceptedFollowsTheLastButtonAndTheCloseBoxKeepsIt) {
  TForm2 d;
  d.show();
  d.close();  // the close box before any button
  EXPECT_EQ(d.Accepted, 0);
  d.show();
  d.BitBtn1->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.Accepted, 1);
  d.show();
  d.close();  // after an earlier "Принять": still accepted
  EXPECT_EQ(d.Accepted, 1);
  d.show();
  QTest::keyClick(d.DirectoryListBox1, Qt::Key_Escape);  // Esc presses "Отказ"
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.Accepted, 0);
  d.show();
  d.close();
  EXPECT_EQ(d.Accepted, 0);
  d.show();
  d.BitBtn1->click();
  d.show();
  d.BitBtn2->click();
  EXPECT_EQ(d.Accepted, 0);
}

TEST_F(FolderChooser, ShowsParentsAboveAndSubfoldersBelow) {
  t.MakeDir("beta");
  t.MakeDir("Alpha");
  t.MakeDir(".hidden");
  t.Write("file.txt", "x");
  TForm2 d;
  d.show();
  QStringList expected{"/"};
  expected << root.split('/', Qt::SkipEmptyParts) << "Alpha" << "beta";
  EXPECT_EQ(Entries(d), expected);
  EXPECT_EQ(d.DirectoryListBox1->currentItem()->text(), expected[expected.size() - 3]);
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(d.DriveComboBox1->itemText(0), "/");
}

TEST_F(FolderChooser, AcceptTakesTheOpenedFolderNotTheHighlightedOne) {
  t.MakeDir("a");
  t.MakeDir("b");
  TForm2 d;
  d.show();
  d.DirectoryListBox1->setCurrentItem(Entry(d, "b"));
  d.BitBtn1->click();
  EXPECT_EQ(d.Accepted, 1);
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(QDir::currentPath(), root);
}

TEST_F(FolderChooser, OpeningAFolderMovesTheProcessThereForRelativeNames) {
  t.Write("a/bare.seq", "in a");
  t.Write("bare.seq", "in root");
  TForm2 d;
  d.show();
  DoubleClick(d, "a");
  EXPECT_EQ(d.CurrentFolder(), root + "/a");
  EXPECT_EQ(QDir::currentPath(), root + "/a");
  EXPECT_EQ(CurrentDir(), t.Root() + "a");  // what "%o" reports
  d.BitBtn2->click();  // the move stays whichever way the window closes
  EXPECT_EQ(QDir::currentPath(), root + "/a");

  st.SeqName = "bare.seq";
  TForm6 editor(st, win);
  editor.show();
  EXPECT_EQ(editor.MemoSeq->toPlainText(), "in a");
  editor.close();

  // Enter on the parent entry goes back up.
  d.show();
  d.DirectoryListBox1->setCurrentItem(Entry(d, root.section('/', -1)));
  QTest::keyClick(d.DirectoryListBox1, Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());  // Enter opens, it does not accept
  EXPECT_EQ(d.CurrentFolder(), root);
  editor.show();
  EXPECT_EQ(editor.MemoSeq->toPlainText(), "in root");
}

TEST_F(FolderChooser, PickingTheRootVolumeOpensTheRootItself) {
  TForm2 d;
  d.show();
  ASSERT_EQ(d.DriveComboBox1->itemText(0), "/");
  emit d.DriveComboBox1->activated(0);  // nothing opened on it yet: its top folder
  EXPECT_EQ(d.CurrentFolder(), "/");
  EXPECT_EQ(QDir::currentPath(), "/");
  EXPECT_EQ(d.DirectoryListBox1->currentItem()->text(), "/");
  EXPECT_EQ(d.DirectoryListBox1->currentRow(), 0);
}

TEST_F(FolderChooser, FolderGoneBeforeOpeningIsReportedAndNothingMoves) {
  t.MakeDir("gone");
  TForm2 d;
  d.show();
  std::filesystem::remove(t.Path() / "gone");
  DoubleClick(d, "gone");
  EXPECT_EQ(Errors(), QStringList{"Cannot open folder " + root + "/gone"});
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(QDir::currentPath(), root);
}

TEST_F(FolderChooser, CurrentFolderRemovedBetweenShowingsFallsBackToItsParent) {
  t.MakeDir("x/y");
  ASSERT_TRUE(QDir::setCurrent(root + "/x/y"));
  TForm2 d;
  d.show();
  d.close();
  QDir::setCurrent(root);
  std::filesystem::remove_all(t.Path() / "x");
  d.show();
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(QDir::currentPath(), root);
  EXPECT_TRUE(Errors().isEmpty());
}

TEST(BrowsableVolumes, RootFirstThenRealVolumesByName) {
  const QByteArray table =
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "server:/srv /mnt/nfs nfs4 rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "garbage\n";
  EXPECT_EQ(BrowsableVolumes(table), (QStringList{"/", "/home", "/media/usb stick", "/mnt/nfs"}));
  EXPECT_EQ(BrowsableVolumes(""), QStringList{"/"});
}

// ---- extension list ------------------------------------------------------

// The main window reads the extension list straight from the dialog's memo.
class ExtWindow : public MemoryWindow {
 public:
  using MemoryWindow::MemoryWindow;
  Bytes HypText() const override { return MemoToFile(form->Memo1->toPlainText()); }
  TForm3* form = nullptr;
};

TEST_F(DialogTest, ExtensionListSavesWithoutTheEmptyLastLine) {
  ExtWindow w(st);
  TForm3 d(st, w);
  w.form = &d;
  d.show();
  d.Memo1->setPlainText("htm\n\nshtml\n");
  d.BitBtn1->click();
  EXPECT_FALSE(d.isVisible());
  const Bytes ini = t.Read("lingsite.ini");
  EXPECT_NE(ini.find("HypCount=3\r\n"), Bytes::npos) << ini;
  EXPECT_NE(ini.find("Hyp_1=htm\r\nHyp_2=\r\nHyp_3=shtml\r\n"), Bytes::npos) << ini;
  EXPECT_EQ(ini.find("Hyp_4"), Bytes::npos) << ini;
}

TEST_F(DialogTest, ExtensionListStaysOpenWhenTheSettingsCannotBeSaved) {
  st.IniName = t.Root() + "no such folder/lingsite.ini";
  ExtWindow w(st);
  TForm3 d(st, w);
  w.form = &d;
  d.show();
  d.BitBtn1->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Errors(), QStringList{"Unable to write to " + FromCp(st.IniName)});
}

// ---- help window ---------------------------------------------------------

TEST_F(DialogTest, HelpTextIsReloadedAtEveryShowingAndKeptWhenTheFileIsGone) {
  TForm5 d(st);
  const QString help = FromCp(t.Root() + "lingsite.txt");
  d.show();  // no help file yet: reported, shown all the same, empty
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.Memo1->toPlainText(), "");
  EXPECT_EQ(Errors(), QStringList{"Cannot open file " + help});
  d.BitBtn1->click();
  EXPECT_FALSE(d.isVisible());

  t.Write("lingsite.txt", W("Справка\r\nстрока 2"));
  d.show();
  EXPECT_EQ(d.Memo1->toPlainText(), "Справка\nстрока 2");
  d.close();
  t.Write("lingsite.txt", "new\rtext\n");
  d.show();
  EXPECT_EQ(d.Memo1->toPlainText(), "new\ntext\n");
  d.close();
  std::filesystem::remove(t.Path() / "lingsite.txt");
  d.show();
  EXPECT_EQ(d.Memo1->toPlainText(), "new\ntext\n");
  EXPECT_EQ(Errors().size(), 2);
}

TEST_F(DialogTest, AddressLabelOpensTheAuthorsAddress) {
  QList<QUrl> opened;
  TForm5::SetUrlOpenerForTests([&](const QUrl& url) { opened << url; });
  t.Write("lingsite.txt", "help");
  TForm5 d(st);
  d.show();
  EXPECT_EQ(d.Label1->text(), kAuthorsAddress);
  EXPECT_EQ(d.Label1->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(d.Label1, Qt::LeftButton);
  EXPECT_EQ(opened, QList<QUrl>{QUrl(kAuthorsAddress)});
}

// ---- sequence editor -----------------------------------------------------

TEST_F(DialogTest, SequenceEditorReloadsTheFileAfterReturn) {
  t.Write("run.seq", "cmd1 %t\r\ncmd2\r\n");
  st.SeqName = t.Root() + "run.seq";
  TForm6 d(st, win);
  EXPECT_EQ(d.Label1->text(), "Label1");
  d.show();
  EXPECT_EQ(d.MemoSeq->toPlainText(), "cmd1 %t\ncmd2\n");
  EXPECT_EQ(d.Label1->text(), FromCp(st.SeqName));
  d.MemoSeq->setPlainText("edited");
  d.BitBtn2->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(t.Read("run.seq"), "cmd1 %t\r\ncmd2\r\n");
  d.show();
  EXPECT_EQ(d.MemoSeq->toPlainText(), "cmd1 %t\ncmd2\n");
}

TEST_F(DialogTest, SequenceEditorSavesUnderAnExistingNameWithoutAsking) {
  t.Write("run.seq", "old");
  t.Write("other.seq", "to be replaced");
  st.SeqName = t.Root() + "run.seq";
  TForm6 d(st, win);
  d.show();
  d.MemoSeq->setPlainText(QString::fromUtf8("перевод %t\nвторая"));

  FileDialog::QueueAnswer(std::nullopt);  // cancelled: nothing happens
  d.BitBtn1->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(st.SeqName, t.Root() + "run.seq");

  const QString chosen = root + "/Other.SEQ";  // names resolve ignoring case
  FileDialog::QueueAnswer(chosen);
  d.BitBtn1->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(t.Read("other.seq"), W("перевод %t\r\nвторая"));
  EXPECT_FALSE(t.Exists("Other.SEQ"));
  EXPECT_EQ(t.Read("run.seq"), "old");
  EXPECT_EQ(win.EditText(Edit::Seq), ToCp(chosen));
  EXPECT_EQ(st.SeqName, ToCp(chosen));
  EXPECT_TRUE(MessageBox::History().empty());

  ASSERT_EQ(FileDialog::History().size(), 2u);
  const FileDialogSpec& request = FileDialog::History()[1];
  EXPECT_EQ(request.title, " Сохранение файла последовательности команд");
  EXPECT_EQ(request.default_suffix, "seq");
  EXPECT_EQ(request.filter, "SEQ-файлы|*.seq|Все файлы|*.*");
  EXPECT_EQ(request.directory, root + "/");
  EXPECT_EQ(request.initial_name, "run.seq");
  EXPECT_FALSE(request.confirm_overwrite);
}

TEST_F(DialogTest, SavingTheLoadedTextUnchangedGivesTheFileBack) {
  const struct {
    Bytes file, saved;
  } cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\nb", "a\r\nb"},
      {"x\ry\r", "x\r\ny\r\n"},
      {"a\r\n\r\n", "a\r\n\r\n"},
      {Bytes("a\r\nb\0junk", 10), "a\r\nb"},
      {"", ""},
  };
  for (const auto& c : cases) {
    t.Write("s.seq", c.file);
    st.SeqName = t.Root() + "s.seq";
    TForm6 d(st, win);
    d.show();
    FileDialog::QueueAnswer(FromCp(st.SeqName));
    d.BitBtn1->click();
    EXPECT_EQ(t.Read("s.seq"), c.saved) << test::U(c.file);
  }
}

TEST_F(DialogTest, MissingSequenceFileIsReportedAndTypedLinesCreateIt) {
  t.Write("a.seq", "from a");
  st.SeqName = t.Root() + "a.seq";
  TForm6 d(st, win);
  d.show();
  d.close();

  ASSERT_TRUE(QDir::setCurrent(root));
  st.SeqName = "missing.seq";  // a bare name is reported with its full path
  d.show();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Errors(), QStringList{"Cannot open file " + root + "/missing.seq"});
  EXPECT_EQ(d.Label1->text(), FromCp(t.Root() + "a.seq"));
  EXPECT_EQ(d.MemoSeq->toPlainText(), "from a");

  d.MemoSeq->setPlainText("typed");
  FileDialog::QueueAnswer(root + "/missing.seq");
  d.BitBtn1->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(t.Read("missing.seq"), "typed");
}

TEST_F(DialogTest, UnwritableSequenceFileIsReportedAndTheEditorStaysOpen) {
  t.Write("run.seq", "x");
  t.Write("locked.seq", "locked");
  ::chmod((t.Path() / "locked.seq").c_str(), 0444);
  st.SeqName = t.Root() + "run.seq";
  TForm6 d(st, win);
  d.show();

  FileDialog::QueueAnswer(root + "/locked.seq");
  d.BitBtn1->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Errors(), QStringList{"Cannot create file " + root + "/locked.seq"});
  EXPECT_EQ(st.SeqName, t.Root() + "locked.seq");  // already names the new file
  EXPECT_EQ(win.EditText(Edit::Seq), t.Root() + "locked.seq");
  EXPECT_EQ(t.Read("locked.seq"), "locked");

  // A name Windows-1251 cannot spell is refused before anything changes.
  FileDialog::QueueAnswer(root + QString::fromUtf8("/日本.seq"));
  d.BitBtn1->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Errors().last(), "Cannot create file " + root + "/??.seq");
  EXPECT_EQ(st.SeqName, t.Root() + "locked.seq");
  EXPECT_FALSE(t.Exists("??.seq"));
}

}  // namespace
}  // namespace ls::ui
