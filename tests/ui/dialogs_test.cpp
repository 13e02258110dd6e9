// The folder chooser, extension list, help window and sequence editor, with
// real widgets on the offscreen platform.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "platform/fs.h"
#include "support/temp_tree.h"
#include "ui/authors_address.h"
#include "ui/extension_list_dialog.h"
#include "ui/file_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/help_dialog.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/sequence_editor.h"
#include "ui/text.h"

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ls::ui {
namespace {

using test::TempTree;
using test::W;

// The result ends without a slash, while t.Root() ends with one: that is why the tests write root
// + "/a" but t.Root() + "a" for the same folder.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Every test gets its own folder as the program's folder, answers every
// box and gets the process's current folder back afterwards.
class DialogTest : public ::testing::Test {
 protected:
  // MessageBox and FileDialog are reached through static functions, so their histories and queued
  // answers outlive a test. Both are reset here and again in TearDown, so that no test sees what
  // another left.
  void SetUp() override {
    MessageBox::ResetForTests();
    MessageBox::SetAnswerAll(true);
    FileDialog::ResetForTests();
    // The last entry is the help text's path. HelpDialog looks there, so a help test writes or
    // removes lingsite.txt in its own folder.
    st.Dirs = {"/home/anna/", t.Root(), t.Root(), t.Root() + "lingsite.txt"};
    st.IniName = t.Root() + "lingsite.ini";
  }
  // Runs before the members are destroyed, so the process has already left the test's folder when
  // t goes away.
  void TearDown() override {
    QDir::setCurrent(saved_cwd_);
    MessageBox::ResetForTests();
    FileDialog::ResetForTests();
    // An empty function takes out the opener a test installed. Such an opener may hold references
    // to locals of the test body, which are gone by now.
    HelpDialog::SetUrlOpenerForTests({});
  }
  // Texts of the error boxes shown so far.
  static QStringList Errors() {
    // Filters the whole history by kind, so the list grows through a test. Comparing it with a
    // single text also proves that no other error came before; warnings and questions do not show
    // up here.
    QStringList out;
    for (const auto& shown : MessageBox::History())
      if (shown.kind == MsgKind::Error) out << shown.text;
    return out;
  }

  // The order of these members matters: win is built from st and root from t, so each must come
  // after what it uses. Since st is still empty at that point and SetUp fills it later, the tests
  // rely on win seeing later changes to st.
  TempTree t;
  RunState st;
  MainWindow win{st};  // where the settings and the sequence file's name are kept
  QString root = Q(t.Path());

 private:
  // Read while the fixture is constructed, so before a derived SetUp moves the process elsewhere.
  QString saved_cwd_ = QDir::currentPath();
};

// ---- folder chooser ------------------------------------------------------

class FolderChooser : public DialogTest {
 protected:
  // The chooser opens at the process's current folder, so the move has to come before a dialog is
  // shown. If it fails, the fatal assertion in SetUp keeps the test body from running.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(QDir::setCurrent(root));
  }
  static QStringList Entries(const FolderDialog& d) {
    QStringList out;
    for (int i = 0; i < d.FolderList->count(); ++i) out << d.FolderList->item(i)->text();
    return out;
  }
  // Takes the last match because parents are listed above subfolders: should a subfolder "a" share
  // its name with a parent further up, the subfolder is the one meant. Gives null when the name is
  // not listed.
  static QListWidgetItem* Entry(const FolderDialog& d, const QString& name) {
    const auto found = d.FolderList->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.last();
  }
  // A failed assertion leaves this helper only. The test that called it goes on to its own checks.
  static void DoubleClick(FolderDialog& d, const QString& name) {
    QListWidgetItem* item = Entry(d, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    d.FolderList->doItemsLayout();  // normally done when events are next handled
    // The rectangle is in viewport coordinates, so the clicks must go to the viewport and not to
    // the list around it.
    const QRect r = d.FolderList->visualItemRect(item);
    // The window system sends a click before the double click.
    QTest::mouseClick(d.FolderList->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(d.FolderList->viewport(), Qt::LeftButton, {}, r.center());
  }
};

// Accepted belongs to the dialog object and lives on from one showing to the next. ChooseButton
// sets it to 1, CancelButton and Esc set it to 0, and the close box writes nothing, so closing
// repeats the last answer: 0 at first, 1 after choosing, 0 again after Esc.
TEST_F(FolderChooser, AcceptedFollowsTheLastButtonAndTheCloseBoxKeepsIt) {
  FolderDialog d;
  d.show();
  d.close();  // the close box before any button
  EXPECT_EQ(d.Accepted, 0);
  d.show();
  d.ChooseButton->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.Accepted, 1);
  d.show();
  d.close();  // after an earlier "Принять": still accepted
  EXPECT_EQ(d.Accepted, 1);
  d.show();
  QTest::keyClick(d.FolderList, Qt::Key_Escape);  // Esc presses "Отказ"
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.Accepted, 0);
  d.show();
  d.close();
  EXPECT_EQ(d.Accepted, 0);
  d.show();
  d.ChooseButton->click();
  // Showing the dialog does not reset Accepted, so it is still 1 here and the press of
  // CancelButton is what brings it to 0.
  d.show();
  d.CancelButton->click();
  EXPECT_EQ(d.Accepted, 0);
}

TEST_F(FolderChooser, ShowsParentsAboveAndSubfoldersBelow) {
  t.MakeDir("beta");
  t.MakeDir("Alpha");
  t.MakeDir(".hidden");
  t.Write("file.txt", "x");
  FolderDialog d;
  d.show();
  // With a root of /tmp/x the list would be "/", "tmp", "x", "Alpha", "beta". The hidden folder
  // and the plain file are left out, and the subfolders do not follow the order in which they were
  // made.
  QStringList expected{"/"};
  expected << root.split('/', Qt::SkipEmptyParts) << "Alpha"
           << "beta";
  EXPECT_EQ(Entries(d), expected);
  // The last two entries are the subfolders, so the third from the end is the opened folder
  // itself: index 2 of the five in a list for /tmp/x.
  EXPECT_EQ(d.FolderList->currentItem()->text(), expected[expected.size() - 3]);
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(d.VolumeBox->itemText(0), "/");
}

TEST_F(FolderChooser, AcceptTakesTheOpenedFolderNotTheHighlightedOne) {
  t.MakeDir("a");
  t.MakeDir("b");
  FolderDialog d;
  d.show();
  // Moves the highlight and opens nothing, so neither CurrentFolder() nor the process's folder may
  // follow it.
  d.FolderList->setCurrentItem(Entry(d, "b"));
  d.ChooseButton->click();
  EXPECT_EQ(d.Accepted, 1);
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(QDir::currentPath(), root);
}

TEST_F(FolderChooser, OpeningAFolderMovesTheProcessThereForRelativeNames) {
  // Two files with one name and different contents: the text that gets loaded tells which folder a
  // bare name was looked up in.
  t.Write("a/bare.seq", "in a");
  t.Write("bare.seq", "in root");
  FolderDialog d;
  d.show();
  DoubleClick(d, "a");
  EXPECT_EQ(d.CurrentFolder(), root + "/a");
  EXPECT_EQ(QDir::currentPath(), root + "/a");
  EXPECT_EQ(CurrentDir(), t.Root() + "a");  // what "%o" reports
  d.CancelButton->click();                  // the move stays whichever way the window closes
  EXPECT_EQ(QDir::currentPath(), root + "/a");

  // The field holds the same text "bare.seq" for both showings of the editor. What changes between
  // them is the process's folder, so the first reads "in a" and the second "in root".
  win.SetEditText(Edit::Seq, "bare.seq");
  SequenceEditor editor(st, win);
  editor.show();
  EXPECT_EQ(editor.SequenceText->toPlainText(), "in a");
  editor.close();

  // Enter on the parent entry goes back up.
  d.show();
  // The last part of root's path, for example "x" for /tmp/x. With the subfolder "a" open, that is
  // the entry just above it, its parent.
  d.FolderList->setCurrentItem(Entry(d, root.section('/', -1)));
  QTest::keyClick(d.FolderList, Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());  // Enter opens, it does not accept
  EXPECT_EQ(d.CurrentFolder(), root);
  editor.show();
  EXPECT_EQ(editor.SequenceText->toPlainText(), "in root");
}

TEST_F(FolderChooser, PickingTheRootVolumeOpensTheRootItself) {
  FolderDialog d;
  d.show();
  ASSERT_EQ(d.VolumeBox->itemText(0), "/");
  // Qt sends activated for a user's choice and not for a change of index made by code, so the
  // signal is emitted by hand.
  emit d.VolumeBox->activated(0);  // nothing opened on it yet: its top folder
  EXPECT_EQ(d.CurrentFolder(), "/");
  EXPECT_EQ(QDir::currentPath(), "/");
  EXPECT_EQ(d.FolderList->currentItem()->text(), "/");
  EXPECT_EQ(d.FolderList->currentRow(), 0);
}

TEST_F(FolderChooser, FolderGoneBeforeOpeningIsReportedAndNothingMoves) {
  t.MakeDir("gone");
  FolderDialog d;
  d.show();
  // The list was filled when the dialog was shown, so the entry is still there to be
  // double-clicked although its folder is gone.
  std::filesystem::remove(t.Path() / "gone");
  DoubleClick(d, "gone");
  // DoubleClick sends a click and a double click. Comparing the whole list proves that together
  // they gave one report.
  EXPECT_EQ(Errors(), QStringList{"Cannot open folder " + root + "/gone"});
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(QDir::currentPath(), root);
}

TEST_F(FolderChooser, CurrentFolderRemovedBetweenShowingsFallsBackToItsParent) {
  t.MakeDir("x/y");
  ASSERT_TRUE(QDir::setCurrent(root + "/x/y"));
  FolderDialog d;
  d.show();
  d.close();
  QDir::setCurrent(root);
  // Removes x along with x/y, so one step up is not enough and root is the nearest folder left.
  // The process was moved out beforehand, so its own current folder does not vanish under it.
  std::filesystem::remove_all(t.Path() / "x");
  d.show();
  EXPECT_EQ(d.CurrentFolder(), root);
  EXPECT_EQ(QDir::currentPath(), root);
  EXPECT_TRUE(Errors().isEmpty());
}

// From this table proc, tmpfs, cgroup2 and the malformed line are dropped, and the repeated /home
// counts once. The octal escape \040 becomes a space. "/" comes first although it stands near the
// end of the table, and the others follow sorted by mount point.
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
  // Even an empty table yields "/", so the volume box has an entry to offer.
  EXPECT_EQ(BrowsableVolumes(""), QStringList{"/"});
}

// ---- extension list ------------------------------------------------------

// The main window reads the extension list straight from the dialog's edit.
// The main window with the extension list as its only dialog.
void Attach(MainWindow& w, ExtensionListDialog& d) {
  // The dialog is given the main window when it is built; this makes the link the other way. It
  // has to be in place before AcceptButton is pressed, because the save reads the extensions
  // through it.
  w.SetDialogs({nullptr, &d, nullptr, nullptr, nullptr});
}

TEST_F(DialogTest, ExtensionListSavesWithoutTheEmptyLastLine) {
  ExtensionListDialog d(win);
  Attach(win, d);
  d.show();
  // Splits into "htm", "", "shtml" and an empty rest after the last line break. Just that rest is
  // dropped: the empty line in the middle keeps its place as Hyp_2, so the count is 3.
  d.ExtensionsEdit->setPlainText("htm\n\nshtml\n");
  d.AcceptButton->click();
  EXPECT_FALSE(d.isVisible());
  const Bytes ini = t.Read("lingsite.ini");
  EXPECT_NE(ini.find("HypCount=3\r\n"), Bytes::npos) << ini;
  EXPECT_NE(ini.find("Hyp_1=htm\r\nHyp_2=\r\nHyp_3=shtml\r\n"), Bytes::npos) << ini;
  EXPECT_EQ(ini.find("Hyp_4"), Bytes::npos) << ini;
}

TEST_F(DialogTest, ExtensionListStaysOpenWhenTheSettingsCannotBeSaved) {
  // A missing parent folder makes the write fail whatever rights the test runs with. The dialog
  // may close only once the settings are written, so it must still be visible afterwards.
  st.IniName = t.Root() + "no such folder/lingsite.ini";
  ExtensionListDialog d(win);
  Attach(win, d);
  d.show();
  d.AcceptButton->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Errors(), QStringList{"Unable to write to " + FromCp(st.IniName)});
}

// ---- help window ---------------------------------------------------------

TEST_F(DialogTest, HelpTextIsReloadedAtEveryShowingAndKeptWhenTheFileIsGone) {
  HelpDialog d(st);
  const QString help = FromCp(t.Root() + "lingsite.txt");
  d.show();  // no help file yet: reported, shown all the same, empty
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.HelpText->toPlainText(), "");
  EXPECT_EQ(Errors(), QStringList{"Cannot open file " + help});
  d.BackButton->click();
  EXPECT_FALSE(d.isVisible());

  // W gives the bytes of the program's code page. CR LF here and the lone CR in the next text both
  // have to come out as a single line break.
  t.Write("lingsite.txt", W("Справка\r\nстрока 2"));
  d.show();
  EXPECT_EQ(d.HelpText->toPlainText(), "Справка\nстрока 2");
  d.close();
  t.Write("lingsite.txt", "new\rtext\n");
  d.show();
  EXPECT_EQ(d.HelpText->toPlainText(), "new\ntext\n");
  d.close();
  std::filesystem::remove(t.Path() / "lingsite.txt");
  d.show();
  EXPECT_EQ(d.HelpText->toPlainText(), "new\ntext\n");
  // One report from the first showing and one from the last. The two loads in between succeeded
  // and added nothing.
  EXPECT_EQ(Errors().size(), 2);
}

TEST_F(DialogTest, HelpLinesOf68CharactersFitAndLongerOnesScrollSideways) {
  HelpDialog d(st);
  // A limit counted in characters makes sense only if each character is equally wide. QFontInfo
  // tells about the font really in use, not the one asked for.
  EXPECT_TRUE(QFontInfo(d.HelpText->font()).fixedPitch());
  for (const auto& [length, scrolls] : {std::pair{68, false}, std::pair{80, true}}) {
    t.Write("lingsite.txt", Cat(W("Справка"), "\r\n", Bytes(length, '\xD8')));  // Ш
    d.show();
    // The maximum stays 0 as long as the widest line fits the viewport. "Справка" is short, so the
    // line of 68 or 80 characters decides.
    EXPECT_EQ(d.HelpText->horizontalScrollBar()->maximum() > 0, scrolls) << length;
    d.close();
  }
}

TEST_F(DialogTest, AddressLabelOpensTheAuthorsAddress) {
  QList<QUrl> opened;
  // Collects the addresses instead of starting a browser. The lambda refers to the local list, so
  // it must not stay installed after the test; TearDown takes it out.
  HelpDialog::SetUrlOpenerForTests([&](const QUrl& url) { opened << url; });
  t.Write("lingsite.txt", "help");
  HelpDialog d(st);
  d.show();
  EXPECT_EQ(d.AddressLink->text(), kAuthorsAddress);
  EXPECT_EQ(d.AddressLink->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(d.AddressLink, Qt::LeftButton);
  // Comparing the whole list also proves that one click opens the address once.
  EXPECT_EQ(opened, QList<QUrl>{QUrl(kAuthorsAddress)});
}

// ---- sequence editor -----------------------------------------------------

TEST_F(DialogTest, SequenceEditorReloadsTheFileAfterReturn) {
  t.Write("run.seq", "cmd1 %t\r\ncmd2\r\n");
  win.SetEditText(Edit::Seq, t.Root() + "run.seq");
  SequenceEditor d(st, win);
  // The label's initial text. The file's name and contents are filled in by a showing, not by the
  // constructor.
  EXPECT_EQ(d.FileNameLabel->text(), "Label1");
  d.show();
  EXPECT_EQ(d.SequenceText->toPlainText(), "cmd1 %t\ncmd2\n");
  EXPECT_EQ(d.FileNameLabel->text(), FromCp(win.SeqName()));
  // This text must be lost: BackButton closes without saving, so the file keeps its bytes and the
  // next showing reads them afresh.
  d.SequenceText->setPlainText("edited");
  d.BackButton->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(t.Read("run.seq"), "cmd1 %t\r\ncmd2\r\n");
  d.show();
  EXPECT_EQ(d.SequenceText->toPlainText(), "cmd1 %t\ncmd2\n");
}

TEST_F(DialogTest, SequenceEditorSavesUnderAnExistingNameWithoutAsking) {
  t.Write("run.seq", "old");
  t.Write("other.seq", "to be replaced");
  win.SetEditText(Edit::Seq, t.Root() + "run.seq");
  SequenceEditor d(st, win);
  d.show();
  d.SequenceText->setPlainText(QString::fromUtf8("перевод %t\nвторая"));

  // Answers have to be queued before the click, because SaveButton asks for the name and finishes
  // its work before click() returns.
  FileDialog::QueueAnswer(std::nullopt);  // cancelled: nothing happens
  d.SaveButton->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(win.SeqName(), t.Root() + "run.seq");

  // Case twins: no guess which one to overwrite; the dialog stays open.
  t.Write("twin.seq", "a");
  t.Write("TWIN.seq", "b");
  FileDialog::QueueAnswer(root + "/Twin.seq");
  d.SaveButton->click();
  EXPECT_TRUE(d.isVisible());
  // Reads both twins at once: the result is "ab" only if neither was overwritten.
  EXPECT_EQ(t.Read("twin.seq") + t.Read("TWIN.seq"), "ab");
  ASSERT_EQ(MessageBox::History().size(), 1u);
  EXPECT_EQ(MessageBox::History()[0].kind, MsgKind::Warning);

  FileDialog::QueueAnswer(root + "/Other.SEQ");  // names resolve ignoring case
  d.SaveButton->click();
  EXPECT_FALSE(d.isVisible());
  // Saved in the code page with CR LF between the lines. The text had no break at its end, so none
  // is added.
  EXPECT_EQ(t.Read("other.seq"), W("перевод %t\r\nвторая"));
  EXPECT_FALSE(t.Exists("Other.SEQ"));
  EXPECT_EQ(t.Read("run.seq"), "old");
  EXPECT_EQ(win.EditText(Edit::Seq), t.Root() + "other.seq");  // as the file is spelled
  EXPECT_EQ(win.SeqName(), t.Root() + "other.seq");
  // Still just the twins' warning, so replacing other.seq raised no question.
  EXPECT_EQ(MessageBox::History().size(), 1u);

  ASSERT_EQ(FileDialog::History().size(), 3u);
  // Three names were asked for: the cancelled one, Twin.seq and Other.SEQ. The one at index 1 came
  // after the cancelled request, so it still proposes the old folder and run.seq.
  const FileDialogSpec& request = FileDialog::History()[1];
  EXPECT_EQ(request.title, " Сохранение файла последовательности команд");
  EXPECT_EQ(request.default_suffix, "seq");
  EXPECT_EQ(request.filter, "SEQ-файлы|*.seq|Все файлы|*.*");
  EXPECT_EQ(request.directory, root + "/");
  EXPECT_EQ(request.initial_name, "run.seq");
  EXPECT_FALSE(request.confirm_overwrite);
}

TEST_F(DialogTest, SavingTheLoadedTextUnchangedGivesTheFileBack) {
  // Loading treats CR LF, LF and CR alike as a line break and saving writes CR LF, so only files
  // that already use CR LF come back byte for byte: "x\ry\r" becomes "x\r\ny\r\n". Text ends at
  // the first zero byte; that case gives its length because a plain literal would be cut there
  // before it reached the file.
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
    win.SetEditText(Edit::Seq, t.Root() + "s.seq");
    // A new editor for each case, so that text loaded for an earlier one cannot show through.
    SequenceEditor d(st, win);
    d.show();
    FileDialog::QueueAnswer(FromCp(win.SeqName()));
    d.SaveButton->click();
    EXPECT_EQ(t.Read("s.seq"), c.saved) << test::U(c.file);
  }
}

TEST_F(DialogTest, MissingSequenceFileIsReportedAndTypedLinesCreateIt) {
  t.Write("a.seq", "from a");
  win.SetEditText(Edit::Seq, t.Root() + "a.seq");
  SequenceEditor d(st, win);
  d.show();
  d.close();

  // Gives the bare name below a known full path to be reported with.
  ASSERT_TRUE(QDir::setCurrent(root));
  win.SetEditText(Edit::Seq, "missing.seq");  // a bare name is reported with its full path
  d.show();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Errors(), QStringList{"Cannot open file " + root + "/missing.seq"});
  // A failed load leaves the label and the text of the last file that could be read.
  EXPECT_EQ(d.FileNameLabel->text(), FromCp(t.Root() + "a.seq"));
  EXPECT_EQ(d.SequenceText->toPlainText(), "from a");

  d.SequenceText->setPlainText("typed");
  FileDialog::QueueAnswer(root + "/missing.seq");
  d.SaveButton->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(t.Read("missing.seq"), "typed");
}

TEST_F(DialogTest, UnwritableSequenceFileIsReportedAndTheEditorStaysOpen) {
  t.Write("run.seq", "x");
  t.Write("locked.seq", "locked");
  ::chmod((t.Path() / "locked.seq").c_str(), 0444);
  win.SetEditText(Edit::Seq, t.Root() + "run.seq");
  SequenceEditor d(st, win);
  d.show();

  FileDialog::QueueAnswer(root + "/locked.seq");
  d.SaveButton->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Errors(), QStringList{"Cannot create file " + root + "/locked.seq"});
  // The name is taken over before the file is written, so a failed save leaves the main window
  // pointing at locked.seq while its contents stay as they were.
  EXPECT_EQ(win.SeqName(), t.Root() + "locked.seq");  // already names the new file
  EXPECT_EQ(win.EditText(Edit::Seq), t.Root() + "locked.seq");
  EXPECT_EQ(t.Read("locked.seq"), "locked");
}

// ---- all of them ---------------------------------------------------------

// Each dialog shown and activated, with the focus where it opens.
template <typename Dialog>
void ShowActive(Dialog& d) {
  // Qt has a focus widget only while a window is active, and activation arrives as an event.
  // Without handling events here, the focus checks that follow could come too early.
  d.show();
  d.activateWindow();
  QApplication::processEvents();
}

TEST_F(DialogTest, EscClosesNoneOfTheDialogsWithoutACancelButtonAndLosesNothing) {
  t.Write("lingsite.txt", "help");
  t.Write("run.seq", "old");
  win.SetEditText(Edit::Seq, t.Root() + "run.seq");
  ExtensionListDialog extensions(win);
  HelpDialog help(st);
  SequenceEditor sequence(st, win);
  const struct {
    QDialog* dialog;
    QPlainTextEdit* edit;
  } dialogs[] = {{&extensions, extensions.ExtensionsEdit},
                 {&help, help.HelpText},
                 {&sequence, sequence.SequenceText}};
  for (const auto& [dialog, edit] : dialogs) {
    ShowActive(*dialog);
    ASSERT_EQ(QApplication::focusWidget(), edit) << dialog->windowTitle().toStdString();
    edit->setPlainText("typed");
    // Sent to the edit and to the dialog, since either may handle the key. A QDialog left to
    // itself closes on Esc.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << dialog->windowTitle().toStdString();
    EXPECT_EQ(edit->toPlainText(), "typed");
    dialog->close();  // the close box still closes
    EXPECT_FALSE(dialog->isVisible());
  }
}

TEST_F(DialogTest, TabLeavesTheMultiLineEditsInsteadOfTypingATab) {
  t.Write("run.seq", "cmd");
  win.SetEditText(Edit::Seq, t.Root() + "run.seq");
  ExtensionListDialog extensions(win);
  SequenceEditor sequence(st, win);
  const struct {
    QDialog* dialog;
    QPlainTextEdit* edit;
    QWidget* next;
  } dialogs[] = {{&extensions, extensions.ExtensionsEdit, extensions.AcceptButton},
                 {&sequence, sequence.SequenceText, sequence.SaveButton}};
  for (const auto& [dialog, edit, next] : dialogs) {
    ShowActive(*dialog);
    const QString before = edit->toPlainText();
    // Puts the caret at the end of the line, where a typed tab would show up as a difference from
    // before. A QPlainTextEdit takes Tab as text unless told to pass the focus on.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->toPlainText(), before);
    EXPECT_EQ(QApplication::focusWidget(), next) << dialog->windowTitle().toStdString();
    QTest::keyClick(next, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), edit) << dialog->windowTitle().toStdString();
    dialog->close();
  }
}

// The last warning shown, which must name the field and the character.
void ExpectWarningAbout(const QString& field, const QString& character) {
  // Guards back(), which must not be called on an empty history. Only the last box is looked at,
  // so a test can call this after each refusal without clearing the history.
  ASSERT_FALSE(MessageBox::History().empty());
  const MessageBox::Shown& box = MessageBox::History().back();
  EXPECT_EQ(box.kind, MsgKind::Warning);
  EXPECT_TRUE(box.text.contains(field)) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains("«" + character + "»")) << box.text.toStdString();
}

TEST_F(DialogTest, TextsOutsideTheCodePageAreRefusedWithAWarningAndNothingIsSaved) {
  t.Write("run.seq", "old");
  win.SetEditText(Edit::Seq, t.Root() + "run.seq");
  ExtensionListDialog extensions(win);
  Attach(win, extensions);
  extensions.show();
  extensions.ExtensionsEdit->setPlainText(QString::fromUtf8("htm\nhtm✓"));
  extensions.AcceptButton->click();
  EXPECT_TRUE(extensions.isVisible());
  ExpectWarningAbout("Список расширений", QString::fromUtf8("✓"));
  // The settings file did not exist before, so its absence proves that the refused list was not
  // even partly written.
  EXPECT_FALSE(t.Exists("lingsite.ini"));
  EXPECT_EQ(extensions.ExtensionsEdit->toPlainText(), QString::fromUtf8("htm\nhtm✓"));

  // The editor's text is taken before the name is asked for.
  SequenceEditor sequence(st, win);
  sequence.show();
  sequence.SequenceText->setPlainText(QString::fromUtf8("translate \"%t\" → en"));
  sequence.SaveButton->click();
  EXPECT_TRUE(sequence.isVisible());
  ExpectWarningAbout("Файл последовательности команд", QString::fromUtf8("→"));
  // An empty history means that no name was asked for: the text was refused first.
  EXPECT_TRUE(FileDialog::History().empty());

  // A name the code page cannot spell is refused before anything changes.
  sequence.SequenceText->setPlainText("new");
  FileDialog::QueueAnswer(root + QString::fromUtf8("/日本.seq"));
  sequence.SaveButton->click();
  EXPECT_TRUE(sequence.isVisible());
  // Neither character of the name can be spelled; the warning names the first.
  ExpectWarningAbout("Имя файла", QString::fromUtf8("日"));
  EXPECT_EQ(win.SeqName(), t.Root() + "run.seq");
  EXPECT_EQ(win.EditText(Edit::Seq), t.Root() + "run.seq");
  EXPECT_EQ(t.Read("run.seq"), "old");
  // Counts the entries of the test's folder: run.seq alone, so neither a settings file nor a file
  // under the refused name was created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.Path()), {}), 1);
}

}  // namespace
}  // namespace ls::ui
