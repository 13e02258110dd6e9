// The main window driven as a user drives it: start-up, the folder fields,
// the pickers, a run with its lock, Esc and Exit, and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidgetItem>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/cp1251.h"
#include "platform/text_lines.h"
#include "support/program_fixture.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace ls::test {
namespace {

using ui::FileDialog;
using ui::MessageBox;

const char kHelp[] = "Справка\r\n\r\nвторая строка\r\n";

class MainWindow : public ProgramTest {
 protected:
  // Written on construction because the window reads the help text at start-up. A test that wants
  // it missing can still remove it before Start().
  MainWindow() { home.Write("lingsite.txt", W(kHelp)); }

  std::string Text(QLineEdit* e) { return Utf8(e->text()); }

  // A source tree with pages in two folders, an empty sequence file, and
  // the main window pointed at it.
  void PointAtSite() {
    // The link says docs/page.htm while the file is Docs/Page.htm, so the runs here also meet
    // names that match only when case is ignored.
    home.Write("site/start.htm", "<a href=\"docs/page.htm\">x</a>");
    home.Write("site/Docs/Page.htm", "<a href=\"../start.htm\">back</a>");
    home.Write("site/Docs/Other.htm", "other");
    home.Write("site/img/logo.gif", "GIF89a");
    // An empty sequence leaves the translation stage no commands to run.
    home.Write("run.seq", "");
    Main().SetEditText(ui::Edit::Source, home.Root() + "site");
    // This folder does not exist yet, so the tests can take it, or a file in it, as proof of how
    // far a run got.
    Main().SetEditText(ui::Edit::Dest, home.Root() + "out");
    Main().SetEditText(ui::Edit::StartPage, home.Root() + "site/start.htm");
    Main().SetEditText(ui::Edit::Seq, home.Root() + "run.seq");
  }

  // Runs `during` once, at the first log line of a copied file.
  void AtFirstCopy(std::function<void()> during) {
    // The flag is shared because the connected lambda outlives this function and is called again
    // on later changes of the log.
    auto done = std::make_shared<bool>(false);
    // The signal is handled at once in the same thread, so `during` runs in the middle of the run,
    // inside the call that wrote the log line.
    QObject::connect(Main().LogView->document(), &QTextDocument::contentsChanged, Main().LogView,
                     [this, during, done] {
                       // " -> " marks the line of a copied file. The help text already in the log
                       // does not contain it, so nothing happens before the first copy.
                       if (*done || Main().LogText().find(" -> ") == Bytes::npos) return;
                       *done = true;
                       // The flag is set by now, so log lines written while `during` is working do
                       // not start it a second time.
                       during();
                     });
  }

  void PressEscLater() {
    // Posted rather than sent: the key waits in the queue until the run next handles events, as a
    // real key press would. Qt deletes a posted event itself, so it has to come from new.
    QCoreApplication::postEvent(Main().LogView,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  }

  // The log's background tells the state of the window: aqua while idle, another colour while a
  // run is on.
  bool LogIsAqua() {
    return Main().LogView->palette().color(QPalette::Base) == QColor(0, 255, 255);
  }
};

TEST_F(MainWindow, FirstStartWithoutSettingsShowsTheDefaultsAndTheHelpText) {
  Start();
  ui::MainWindow& f = Main();
  // The fields and the values the program works with are checked apart, since the edits hold text
  // as typed and the accessors hold what was taken from it in the code page.
  EXPECT_EQ(Text(f.SourceEdit), "/home/anna/site/");
  EXPECT_EQ(Text(f.DestEdit), "/home/anna/site-variants/");
  EXPECT_EQ(Text(f.StartPageEdit), "/home/anna/site/start.htm");
  EXPECT_EQ(Text(f.SequenceEdit), "seq_00.seq");
  EXPECT_EQ(Main().SourceDir(), "/home/anna/site/");
  EXPECT_EQ(Main().DestDir(), "/home/anna/site-variants/");
  EXPECT_EQ(Main().StartPage(), "/home/anna/site/start.htm");
  EXPECT_EQ(Main().SeqName(), "seq_00.seq");
  EXPECT_EQ(st.IniName, home.Root() + "lingsite.ini");
  EXPECT_EQ(f.ExtensionListText(), "htm");
  EXPECT_EQ(Main().RepCount(), 1);
  for (QCheckBox* c : {f.TranslateCheck, f.Koi8Check, f.MacCheck}) EXPECT_TRUE(c->isChecked());
  EXPECT_FALSE(f.MacCheck->isEnabled());  // until the first run ends
  EXPECT_EQ(U(f.LogText()), kHelp);
  EXPECT_EQ(f.focusWidget(), f.SourceEdit);
  EXPECT_TRUE(MessageBox::History().empty());

  // Later activations change nothing the user has typed.
  f.SourceEdit->setText("/elsewhere/");
  // Were the settings loaded a second time, the field would fall back to /home/anna/site/; were
  // the help text loaded again, the log could hold it twice.
  QEvent again(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&f, &again);
  EXPECT_EQ(Text(f.SourceEdit), "/elsewhere/");
  EXPECT_EQ(U(f.LogText()), kHelp);
}

TEST_F(MainWindow, MissingHelpTextIsReportedAfterTheSettingsAreLoaded) {
  // The fixture's constructor wrote this file, so it has to go before Start() looks for it.
  std::filesystem::remove(home.Path() / "lingsite.txt");
  Start();
  ASSERT_EQ(MessageBox::History().size(), 1u);
  const auto& box = MessageBox::History()[0];
  EXPECT_EQ(box.caption, ui::ApplicationTitle());
  EXPECT_EQ(Utf8(box.text), "Cannot open file " + U(home.Root()) + "lingsite.txt");
  // The defaults are in place all the same, so the missing help text does not cut the start-up
  // short.
  EXPECT_EQ(Text(Main().SourceEdit), "/home/anna/site/");
  EXPECT_EQ(Main().LogText(), "\r\n");  // the log keeps its one empty line
}

TEST_F(MainWindow, FolderFieldsAreNormalisedAsTheUserTypes) {
  Start();
  // One case: the text to begin with, the keys pressed in it, and what both the field and the
  // value taken from it must then hold.
  struct Case {
    const char* start;
    std::function<void(QLineEdit*)> keys;
    const char* expected;
  };
  const auto at_end = [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_End); };
  // Each folder must end in one slash and be in lower case, after each single key. Typing "x"
  // behind "c:/site/" gives "c:/site/x", which becomes "c:/site/x/". A slash deleted with
  // Backspace is put back. A field emptied with Ctrl+A and Delete stays empty and does not turn
  // into "/".
  const Case cases[] = {
      {"c:/site/",
       [&](QLineEdit* e) {
         at_end(e);
         QTest::keyClicks(e, "x");
       },
       "c:/site/x/"},
      // The caret stays before the separator, so typing goes on naturally.
      {"c:/site/",
       [&](QLineEdit* e) {
         at_end(e);
         QTest::keyClicks(e, "xyz");
       },
       "c:/site/xyz/"},
      {"c:/site/",
       [&](QLineEdit* e) {
         at_end(e);
         QTest::keyClick(e, Qt::Key_Backspace);
       },
       "c:/site/"},
      {"c:/site/",
       [&](QLineEdit* e) {
         at_end(e);
         QTest::keyClicks(e, "Dok");
       },
       "c:/site/dok/"},
      {"c:/site/",
       [](QLineEdit* e) {
         QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(e, Qt::Key_Delete);
       },
       ""},
  };
  for (QLineEdit* edit : {Main().SourceEdit, Main().DestEdit}) {
    // Refers to the window's own string rather than a copy, so it shows the new value after each
    // case.
    const Bytes& dir = edit == Main().SourceEdit ? Main().SourceDir() : Main().DestDir();
    for (const Case& c : cases) {
      edit->setText(c.start);
      c.keys(edit);
      EXPECT_EQ(Text(edit), c.expected) << c.start;
      EXPECT_EQ(U(dir), c.expected) << c.start;
    }
  }
  // Start page and sequence fields are taken as typed.
  Main().StartPageEdit->setText("D:/Site/X.HTM");
  EXPECT_EQ(Main().StartPage(), "D:/Site/X.HTM");
}

TEST_F(MainWindow, StartPagePickedInTheDialogIsHeldInLowerCase) {
  Start();
  PointAtSite();
  // The answer is queued first, because the click returns only after the file dialog has been
  // answered.
  FileDialog::QueueAnswer(std::nullopt);  // cancelled: nothing changes
  QTest::mouseClick(Main().StartPageButton, Qt::LeftButton);
  EXPECT_EQ(Main().StartPage(), home.Root() + "site/start.htm");

  home.Write("site/Sub/Index.HTM", "");
  // The answer takes a detour through "..": site/Sub/../Sub/Index.HTM has to end up as
  // site/sub/index.htm, both shortened and in lower case.
  FileDialog::QueueAnswer(ui::FromCp(home.Root() + "site/Sub/../Sub/Index.HTM"));
  QTest::mouseClick(Main().StartPageButton, Qt::LeftButton);
  const Bytes expected = cp1251::Lower(home.Root() + "site/sub/index.htm");
  EXPECT_EQ(ui::TryToCp(Main().StartPageEdit->text()), expected);
  EXPECT_EQ(Main().StartPage(), expected);

  ASSERT_EQ(FileDialog::History().size(), 2u);
  const ui::FileDialogSpec& request = FileDialog::History()[1];
  EXPECT_EQ(Utf8(request.title), " Выбор файла начальной страницы");
  EXPECT_EQ(
      request.filter,
      "HTM-files|*.htm|HTML-files|*.html|SHTM-files|*.shtm|SHTML-files|*.shtml|All files|*.*");
  EXPECT_EQ(request.default_suffix, "htm");
  EXPECT_TRUE(request.must_exist);
  // The dialog starts in the folder of the page held until then, which was site/start.htm.
  EXPECT_EQ(request.directory, QString::fromStdString((home.Path() / "site").string()));
}

TEST_F(MainWindow, FileDialogsTakeATypedNameInAnyCaseAndRefuseToGuessBetweenCaseTwins) {
  Start();
  PointAtSite();
  // The real dialog: on its own it would call START.HTM not found.
  WhenModal([](QWidget* modal) {
    // Closes Qt's own "not found" box, should it come up, so that a failure
    // cannot hang the test.
    QTimer::singleShot(0, qApp, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    });
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    // A failure here leaves the lambda only, not the test around it.
    ASSERT_NE(dialog, nullptr);
    // The name of the edit inside Qt's own file dialog. A native dialog of the platform would have
    // no such child to find.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("START.HTM");
    // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
    // possible, and being virtual it still reaches the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    // Still visible means the name was turned down. Closing the dialog lets the click below
    // return, so the test fails instead of hanging.
    if (dialog->isVisible()) dialog->reject();
  });
  // Emptied, so that the value checked below can only have come from the dialog.
  Main().StartPageEdit->setText("");
  QTest::mouseClick(Main().StartPageButton, Qt::LeftButton);
  EXPECT_EQ(Main().StartPage(), cp1251::Lower(home.Root() + "site/start.htm"));

  const std::string root = U(home.Root());
  FileDialog::QueueAnswer(QString::fromStdString(root + "RUN.SEQ"));
  WhenModal([](QWidget* modal) { modal->close(); });  // the sequence editor
  // A name with no file behind it makes SequenceButton ask for one, and that request takes the
  // queued answer.
  Main().SequenceEdit->setText(QString::fromStdString(root + "missing.seq"));
  QTest::mouseClick(Main().SequenceButton, Qt::LeftButton);
  // Unlike the start page, which is put in lower case, the sequence file keeps the spelling it has
  // on disk: RUN.SEQ was typed and run.seq is taken.
  EXPECT_EQ(Text(Main().SequenceEdit), root + "run.seq");  // as the file is spelled

  home.Write("twin.seq", "");
  home.Write("TWIN.seq", "");
  FileDialog::QueueAnswer(QString::fromStdString(root + "Twin.seq"));
  // For the warning about the twins, which would otherwise have no answer waiting.
  MessageBox::QueueAnswer(Answer::Ok);
  Main().SequenceEdit->setText(QString::fromStdString(root + "missing.seq"));
  QTest::mouseClick(Main().SequenceButton, Qt::LeftButton);
  EXPECT_EQ(Text(Main().SequenceEdit), root + "missing.seq");  // no editor, nothing taken
  ASSERT_EQ(MessageBox::History().size(), 1u);
  EXPECT_EQ(MessageBox::History()[0].kind, MsgKind::Warning);
  EXPECT_NE(Utf8(MessageBox::History()[0].text).find(root + "Twin.seq"), std::string::npos);
}

TEST_F(MainWindow, FolderChooserFillsTheFieldOnlyWhenAccepted) {
  Start();
  Main().DestEdit->setText("/before/");
  std::string caption;
  // Must be set up before the click, which does not return until the modal window has closed.
  WhenModal([&](QWidget* modal) {
    caption = Utf8(modal->windowTitle());
    QTest::mouseClick(Windows().folder_dialog.CancelButton, Qt::LeftButton);  // "Отказ"
  });
  QTest::mouseClick(Main().DestFolderButton, Qt::LeftButton);
  // One folder dialog serves both fields, so its title has to be set anew by the button that opens
  // it.
  EXPECT_EQ(caption, " Целевой каталог");
  EXPECT_EQ(Text(Main().DestEdit), "/before/");

  WhenModal([&](QWidget* modal) {
    caption = Utf8(modal->windowTitle());
    QTest::mouseClick(Windows().folder_dialog.ChooseButton, Qt::LeftButton);  // "Принять"
  });
  QTest::mouseClick(Main().SourceFolderButton, Qt::LeftButton);
  EXPECT_EQ(caption, " Исходный каталог");
  const Bytes folder = ui::TryToCp(Windows().folder_dialog.CurrentFolder()).value();
  // CurrentFolder() ends without a slash unless it is the root itself, while the field needs one:
  // /tmp/a is expected as /tmp/a/, but "/" must not become "//".
  EXPECT_EQ(Main().SourceDir(), cp1251::Lower(folder == "/" ? folder : folder + "/"));
  EXPECT_EQ(ui::TryToCp(Main().SourceEdit->text()), Main().SourceDir());
}

TEST_F(MainWindow, SequenceButtonSavesThenEditsOrFirstPicksTheFile) {
  Start();
  const std::string root = U(home.Root());
  // A missing file and a cancelled pick: only the settings are saved.
  Main().SequenceEdit->setText(QString::fromStdString(root + "missing.seq"));
  FileDialog::QueueAnswer(std::nullopt);
  QTest::mouseClick(Main().SequenceButton, Qt::LeftButton);
  // The typed name is stored although no such file exists and the pick was cancelled.
  EXPECT_NE(IniText().find("TranslateSeq=" + root + "missing.seq"), std::string::npos);
  ASSERT_EQ(FileDialog::History().size(), 1u);
  EXPECT_EQ(Utf8(FileDialog::History()[0].title),
            " Выбор файла с последовательностью команд для перевода");
  EXPECT_EQ(Utf8(FileDialog::History()[0].filter), "SEQ-файлы|*.seq|Все файлы|*.*");
  // A name without a file is allowed here, unlike for the start page, which must exist.
  EXPECT_FALSE(FileDialog::History()[0].must_exist);
  EXPECT_EQ(FileDialog::History()[0].directory, home.Path().string().c_str());

  // A missing file and a picked one: the editor opens on it, and the
  // settings are saved again with it.
  home.Write("picked.seq", "rem picked");
  FileDialog::QueueAnswer(QString::fromStdString(root + "picked.seq"));
  // Stays null if no window comes up, so the comparison after the click also proves that the
  // editor was opened.
  QWidget* opened = nullptr;
  WhenModal([&](QWidget* modal) {
    opened = modal;
    EXPECT_EQ(Utf8(Windows().sequence_editor.SequenceText->toPlainText()), "rem picked");
    modal->close();
  });
  QTest::mouseClick(Main().SequenceButton, Qt::LeftButton);
  EXPECT_EQ(opened, &Windows().sequence_editor);
  EXPECT_EQ(Text(Main().SequenceEdit), root + "picked.seq");
  EXPECT_NE(IniText().find("TranslateSeq=" + root + "picked.seq"), std::string::npos);

  // An existing file: straight to the editor, no file dialog.
  opened = nullptr;
  WhenModal([&](QWidget* modal) {
    opened = modal;
    modal->close();
  });
  QTest::mouseClick(Main().SequenceButton, Qt::LeftButton);
  EXPECT_EQ(opened, &Windows().sequence_editor);
  // The count is still that of the cancelled and the accepted pick, so the third click asked for
  // no file.
  EXPECT_EQ(FileDialog::History().size(), 2u);
}

TEST_F(MainWindow, ControlsAreLockedDuringARunAndReleasedAfter) {
  Start();
  PointAtSite();
  ui::MainWindow& f = Main();
  std::vector<QWidget*> locked = {
      f.StartPageButton,  f.SequenceButton,   f.CreateButton,       f.SourceFolderButton,
      f.DestFolderButton, f.ExtensionsButton, f.ReplacementsButton, f.TranslateCheck,
      f.Koi8Check,        f.MacCheck};
  // The edits become read-only during a run instead of being disabled, so they are checked in a
  // list of their own.
  std::vector<QLineEdit*> edits = {f.SourceEdit, f.DestEdit, f.StartPageEdit, f.SequenceEdit};
  // The checks below sit in a callback. If no copy were ever logged they would be skipped without
  // a failure, so the test notes that they ran.
  bool seen = false;
  AtFirstCopy([&] {
    seen = true;
    for (QWidget* w : locked) EXPECT_FALSE(w->isEnabled()) << Utf8(w->toolTip());
    for (QLineEdit* e : edits) EXPECT_TRUE(e->isReadOnly()) << Utf8(e->toolTip());
    EXPECT_TRUE(f.HelpButton->isEnabled());
    EXPECT_TRUE(f.ExitButton->isEnabled());
    EXPECT_FALSE(LogIsAqua());
  });
  // Returns when the run is over, so the checks after it see the released controls.
  QTest::mouseClick(f.CreateButton, Qt::LeftButton);
  EXPECT_TRUE(seen);
  // Includes MacCheck, which is disabled from start-up until a first run has ended.
  for (QWidget* w : locked) EXPECT_TRUE(w->isEnabled()) << Utf8(w->toolTip());
  for (QLineEdit* e : edits) EXPECT_FALSE(e->isReadOnly()) << Utf8(e->toolTip());
  EXPECT_TRUE(LogIsAqua());
  EXPECT_TRUE(home.Exists("out/trans.txt"));
  // The label keeps the text of the last stage after the run.
  EXPECT_EQ(Utf8(f.StageLabel->text()), "3 этап. Перевод гипертекстовых файлов... ESC-прервать");
}

TEST_F(MainWindow, EscDuringARunStopsItInTheCopyStage) {
  Start();
  PointAtSite();
  // Esc is posted from inside the copy stage, so the run finds it when it next handles events,
  // with files still left to copy.
  AtFirstCopy([this] { PressEscLater(); });
  QTest::mouseClick(Main().CreateButton, Qt::LeftButton);
  EXPECT_TRUE(home.Exists("out/replace.txt"));  // written after a stop in stage 1
  EXPECT_FALSE(home.Exists("out/hyper.txt"));
  EXPECT_FALSE(home.Exists("out/LogFile.txt"));
  EXPECT_FALSE(home.Exists("out/IMG/logo.gif"));  // the walk ended early
  // The stop has been used up: the flag is down again when the run has ended, so it cannot end the
  // next one.
  EXPECT_FALSE(st.StopFlag);
  EXPECT_TRUE(Main().CreateButton->isEnabled());
  EXPECT_TRUE(LogIsAqua());
}

TEST_F(MainWindow, AStopAskedForWhileIdleIsNotTheNextRuns) {
  Start();
  PointAtSite();
  // No run is on, so there is nothing to stop. Were the request remembered, the run below would
  // end in the copy stage like the one in the test above.
  QTest::keyClick(Main().SourceEdit, Qt::Key_Escape);
  EXPECT_TRUE(LogIsAqua());
  QTest::mouseClick(Main().CreateButton, Qt::LeftButton);
  // Written late in a run, so its presence shows that the run was not cut short.
  EXPECT_TRUE(home.Exists("out/trans.txt"));
  EXPECT_FALSE(st.StopFlag);
}

// An access key presses the first control in the order of the focus that
// has it and can take it; a shared one no longer just moves the focus.
TEST_F(MainWindow, AnAltKeyPressesTheFirstControlThatHasIt) {
  Start();
  ui::MainWindow& f = Main();
  const auto press = [&](int key) {
    f.activateWindow();  // back from the dialog the last key opened
    QApplication::processEvents();
    // The key event carries its text separately from the key code, and for these letters it has to
    // be supplied.
    const QString text = QString(QChar(key)).toLower();  // Cyrillic keys have no ASCII name
    QTest::sendKeyEvent(QTest::Click, &f, static_cast<Qt::Key>(key), text, Qt::AltModifier);
    QApplication::processEvents();  // the press is queued
  };
  const struct {
    // For Cyrillic letters Qt uses the Unicode value of the capital as the key code: 0x0417 is З
    // and 0x041F is П.
    int key;
    QWidget* disabled;
    QWidget* expected;
  } cases[] = {
      {Qt::Key_T, nullptr, &Windows().extension_dialog},  // H&TM... before &Translate
      {0x0417, nullptr, &Windows().replacement_window},   // &Замена
      {0x041F, f.SequenceButton, &Windows().help_dialog},  // &Программа перевода off: &Помощь
      {Qt::Key_T, f.ExtensionsButton, nullptr},  // H&TM... off: &Translate
  };
  for (const auto& c : cases) {
    if (c.disabled) c.disabled->setEnabled(false);
    QWidget* opened = nullptr;
    // With no window expected, the key should press the check box instead, and no handler is set
    // up that would wait for a window.
    if (c.expected)
      WhenModal([&](QWidget* modal) {
        opened = modal;
        modal->close();
      });
    const bool translate = f.TranslateCheck->isChecked();
    press(c.key);
    EXPECT_EQ(opened, c.expected) << c.key;
    // A key that opened a window must leave the check box alone. In the last case, with
    // ExtensionsButton off, the same T gets through to TranslateCheck and flips it.
    EXPECT_EQ(f.TranslateCheck->isChecked(), c.expected ? translate : !translate) << c.key;
    // Switched back on before the next case, which counts on the usual order of controls.
    if (c.disabled) c.disabled->setEnabled(true);
  }
}

// A character Windows-1251 lacks stays in its field as typed, and is
// refused with a warning that names the field when the text is taken.
TEST_F(MainWindow, TextsOutsideTheCodePageStayAsTypedAndStopTheRunWithAWarning) {
  Start();
  PointAtSite();
  // The field shows its folder in lower case with a closing slash, so the expected text is built
  // the same way.
  const Bytes site = cp1251::Lower(home.Root()) + "site/";
  // Presses CreateButton and expects a single warning and no output. The history is cleared first,
  // so the count of one holds for this press alone. As the check for "out" needs a folder that was
  // never made, a run that succeeds may come only after the last use of this helper.
  const auto refused = [&](const char* field, const char* character) {
    MessageBox::ResetForTests();
    MessageBox::SetAnswerAll(true, Answer::Cancel);
    QTest::mouseClick(Main().CreateButton, Qt::LeftButton);
    ASSERT_EQ(MessageBox::History().size(), 1u) << field;
    const auto& box = MessageBox::History()[0];
    EXPECT_EQ(box.kind, MsgKind::Warning) << field;
    EXPECT_NE(Utf8(box.text).find(field), std::string::npos) << Utf8(box.text);
    EXPECT_NE(Utf8(box.text).find(std::string("«") + character + "»"), std::string::npos)
        << Utf8(box.text);
    EXPECT_FALSE(home.Exists("out")) << field;
  };

  QTest::keyClick(Main().SourceEdit, Qt::Key_End);
  // Typed as "M" and held as "m", with the caret before the closing slash, so the next letter
  // lands between "m" and "/".
  QTest::keyClick(Main().SourceEdit, Qt::Key_M, Qt::ShiftModifier);
  // Sent with its text, because the letter lies outside ASCII.
  QTest::sendKeyEvent(QTest::Click, Main().SourceEdit, Qt::Key_Udiaeresis, QString::fromUtf8("ü"),
                      Qt::NoModifier);
  const QString typed = ui::FromCp(site) + QString::fromUtf8("mü/");
  EXPECT_EQ(Main().SourceEdit->text(), typed);
  EXPECT_EQ(Main().SourceDir(), site + "m/");  // the last text it could take
  refused("Откуда копировать", "ü");
  EXPECT_EQ(Main().SourceEdit->text(), typed);

  Main().SourceEdit->setText(ui::FromCp(site));

  QPlainTextEdit* extensions = Windows().extension_dialog.ExtensionsEdit;
  // The indices count from 0 and the warning counts from 1, so index 29 is reported as row 30.
  QTableWidgetItem* cell = ReplacementTable().Grid->item(29, 4);
  // The texts live in line edits, a multi-line edit and a table cell. A pair of functions for each
  // lets one loop handle them alike.
  const struct {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
    const char* bad;
    const char* field;
    const char* character;
  } cases[] = {
      {[&] { return Main().DestEdit->text(); },
       [&](const QString& s) { Main().DestEdit->setText(s); }, "/tmp/Ωmega", "Куда копировать",
       "Ω"},
      {[&] { return Main().StartPageEdit->text(); },
       [&](const QString& s) { Main().StartPageEdit->setText(s); }, "✓.htm", "Начальная страница",
       "✓"},
      {[&] { return Main().SequenceEdit->text(); },
       [&](const QString& s) { Main().SequenceEdit->setText(s); }, "😀.seq", "Программа перевода",
       "😀"},
      {[&] { return extensions->toPlainText(); },
       [&](const QString& s) { extensions->setPlainText(s); }, "htm\nhtm✓", "Список расширений",
       "✓"},
      {[&] { return cell->text(); }, [&](const QString& s) { cell->setText(s); }, "€✓",
       "строка 30, Macintosh", "✓"},
  };
  // Some bad texts test more than one thing. The euro sign in "€✓" exists in Windows-1251, so the
  // warning must name the tick behind it. The emoji takes two units in a QString and must still be
  // named as one whole character.
  for (const auto& c : cases) {
    const QString good = c.get();
    c.set(QString::fromUtf8(c.bad));
    refused(c.field, c.character);
    // Put back before the next case, so that one field at a time is wrong and the single warning
    // can be matched to it.
    c.set(good);
  }
  // The same click with the good texts restored now goes through, which shows that the refusals
  // left nothing behind to block a run.
  QTest::mouseClick(Main().CreateButton, Qt::LeftButton);
  EXPECT_TRUE(home.Exists("out/trans.txt"));

  // Nor does a close request store any of it: it warns, then asks.
  Main().SourceEdit->setText(typed);
  const std::string ini = IniText();
  MessageBox::ResetForTests();
  MessageBox::SetAnswerAll(true, Answer::Cancel);
  Main().close();
  EXPECT_EQ(IniText(), ini);
  // The warning about the text comes first and the question about closing second. The settings
  // file stays as it was.
  ASSERT_EQ(MessageBox::History().size(), 2u);
  EXPECT_EQ(MessageBox::History()[0].kind, MsgKind::Warning);
  EXPECT_EQ(MessageBox::History()[1].kind, MsgKind::ConfirmOkCancel);
}

TEST_F(MainWindow, CloseRequestAsksAndSavesTheSettingsEitherWay) {
  Start();
  // Given without the closing slash. The field adds it, so the settings hold /kept/.
  Main().SourceEdit->setText("/kept");
  MessageBox::QueueAnswer(Answer::Cancel);
  QTest::mouseClick(Main().ExitButton, Qt::LeftButton);
  EXPECT_TRUE(Main().isVisible());
  EXPECT_FALSE(st.StopFlag);
  ASSERT_EQ(MessageBox::History().size(), 1u);
  EXPECT_EQ(MessageBox::History()[0].kind, MsgKind::ConfirmOkCancel);
  EXPECT_EQ(Utf8(MessageBox::History()[0].text), "Вы в самом деле хотите закончить работу ?");
  // The settings are written although the question was answered with Cancel.
  EXPECT_NE(IniText().find("Source=/kept/"), std::string::npos) << IniText();

  MessageBox::QueueAnswer(Answer::Ok);
  // The window's own close request takes the same path as ExitButton: it asks the question too.
  Main().close();
  EXPECT_FALSE(Main().isVisible());
  EXPECT_EQ(MessageBox::History().size(), 2u);
}

TEST_F(MainWindow, UnwritableSettingsAreReportedAndTheCloseGoesOn) {
  home.MakeDir(
      "lingsite.ini");  // a folder in the settings file's place: root cannot write it either
  Start();
  // Answers are used up in the order they were queued, so these two must follow the order in which
  // the boxes appear.
  MessageBox::QueueAnswer(Answer::Ok);      // the error box
  MessageBox::QueueAnswer(Answer::Cancel);  // the question
  Main().close();
  EXPECT_TRUE(Main().isVisible());
  EXPECT_FALSE(st.StopFlag);
  ASSERT_EQ(MessageBox::History().size(), 2u);
  EXPECT_EQ(MessageBox::History()[0].caption, ui::ApplicationTitle());
  EXPECT_EQ(Utf8(MessageBox::History()[0].text),
            "Unable to write to " + U(home.Root()) + "lingsite.ini");
  EXPECT_EQ(MessageBox::History()[1].kind, MsgKind::ConfirmOkCancel);

  // The settings still cannot be written, so the second attempt meets the same two boxes. This
  // time the question is answered with Ok, and the window closes without the settings having been
  // saved.
  MessageBox::QueueAnswer(Answer::Ok);
  MessageBox::QueueAnswer(Answer::Ok);
  QTest::mouseClick(Main().ExitButton, Qt::LeftButton);
  EXPECT_FALSE(Main().isVisible());
  EXPECT_EQ(MessageBox::History().size(), 4u);
}

TEST_F(MainWindow, ExitDuringARunStopsItAndCloses) {
  Start();
  PointAtSite();
  // Here the question is asked and the window closed from inside the run, whose calls are still on
  // the stack. The outer click returns once the run has wound up.
  AtFirstCopy([this] {
    MessageBox::QueueAnswer(Answer::Ok);
    QTest::mouseClick(Main().ExitButton, Qt::LeftButton);
  });
  QTest::mouseClick(Main().CreateButton, Qt::LeftButton);
  EXPECT_FALSE(Main().isVisible());
  // The same traces as after Esc: replace.txt is written and hyper.txt is not, so the run ended in
  // the copy stage.
  EXPECT_TRUE(home.Exists("out/replace.txt"));
  EXPECT_FALSE(home.Exists("out/hyper.txt"));
}

// Every file under a folder, by its path relative to it; folders as "<dir>".
std::map<std::string, Bytes> TreeOf(const std::filesystem::path& root) {
  // Sorted by path, so two trees compare equal whatever order the file system lists them in.
  std::map<std::string, Bytes> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string rel = std::filesystem::relative(e.path(), root).string();
    if (e.is_directory()) {
      // Folders get an entry of their own, so an empty folder present in just one of the trees
      // also counts as a difference.
      out[rel] = "<dir>";
    } else {
      // Read as binary, so that line ends and code page bytes are compared exactly as written.
      std::ifstream in(e.path(), std::ios::binary);
      out[rel] = Bytes(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

TEST_F(MainWindow, ARunFromTheWindowWritesWhatTheCommandLineProgramWrites) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(LINGSITE_SOURCE_DIR) / "examples/site", home.Path() / "site",
           fs::copy_options::recursive);
  home.Write("empty.seq", "");
  const std::string root = U(home.Root());
  // Rows 1 and 3 valid, row 2 not: the run takes rows 1 and 3.
  WriteIni("[Regims]\nSource=" + root + "site\nDest=" + root +
           "out\nHypCount=2\nHyp_1=htm\n"
           "Hyp_2=html\nStartHTM=" +
           root + "site/start.htm\n[Targets]\nTranslateSeq=" + root +
           "empty.seq\n[UserReplace]\nRepCount=3\nSrc_1=charset=windows-1251\n"
           "DstKoi_1=charset=koi8-r\nSrc_2=Главная\nSrc_3=Главная\nDstTrn_3=Home\n");

  QProcess batch;
  // The command line program runs first, with the same settings file the window will load
  // afterwards.
  batch.start(LINGSITE_BATCH, {"--ini", QString::fromStdString(root + "lingsite.ini"), "--quiet"});
  // -1 waits without a time limit, so a slow machine does not fail the test.
  ASSERT_TRUE(batch.waitForFinished(-1));
  ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
  // Moves the first result aside, so the window's run also starts with no folder "out" in place.
  fs::rename(home.Path() / "out", home.Path() / "out-batch");

  Start();
  QTest::mouseClick(Main().CreateButton, Qt::LeftButton);
  EXPECT_TRUE(MessageBox::History().empty());

  // Not const, because the help text is cut from the log below.
  auto window_tree = TreeOf(home.Path() / "out");
  auto batch_tree = TreeOf(home.Path() / "out-batch");
  // The window's log also holds the help text it showed at start-up.
  ASSERT_EQ(window_tree["LogFile.txt"].substr(0, W(kHelp).size()), W(kHelp));
  window_tree["LogFile.txt"].erase(0, W(kHelp).size());
  EXPECT_EQ(window_tree, batch_tree);
  // Row 3 shares its source text with row 2 but has a replacement, and its source appears in lower
  // case. Finding it proves that the two trees agree on real content and not merely on both
  // lacking it.
  EXPECT_NE(U(batch_tree["replace.txt"]).find("главная||Home||\r\n"), std::string::npos);
  // The trees are equal, so one count is enough to show that both runs wrote this file.
  EXPECT_EQ(batch_tree.count("trans.txt"), 1u);
}

}  // namespace
}  // namespace ls::test
