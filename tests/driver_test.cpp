/*
 * Drives whole runs through StartCreateClick, from the checks and the clean-up question to the
 * copy, replacement and translation stages. Each test prepares a fixture's tree, request and grid
 * cells, makes the call, and then reads the outcome, the messages, the log and the files written.
 * The fixture's view is passed for both interface arguments, so dialogs and progress end up in one
 * place. A run ends as Completed, Refused or Stopped, or throws PlatformError, and the tests check
 * that the controls are unlocked in each case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "driver/driver.h"
#include "platform/cp1251.h"
#include "platform/error.h"
#include "platform/text_lines.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

using test::RunFixture;
using test::U;
using test::W;

// Matches a whole line, not a part of one.
bool Has(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// The member pointer picks the column, so one helper serves for sources and replacements alike;
// the result keeps table order.
BytesList Column(const MarkupTable& table, Bytes MarkupRow::*cell) {
  BytesList out;
  for (const MarkupRow& row : table) out.push_back(row.*cell);
  return out;
}

TEST(Driver, NormalisesBothFolderFields) {
  RunFixture f;
  // Typed in the wrong case and without a closing slash: the run must still find src, and must add
  // the slash itself.
  f.SetSource(f.tree.Root() + "SRC");
  f.SetDest(f.tree.Root() + "Dst/");
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  EXPECT_EQ(f.req.SourceDir, cp1251::Lower(f.tree.Root() + "src/"));
  // The cleaned-up text goes back into the visible fields as well as into the request.
  EXPECT_EQ(f.view.SourceShown(), cp1251::Lower(f.tree.Root() + "src/"));
  EXPECT_EQ(f.view.DestShown(), cp1251::Lower(f.tree.Root() + "dst/"));
  EXPECT_TRUE(f.tree.Exists("dst/start.htm"));
}

// The checks refuse before anything is locked, asked, deleted or copied.
TEST(Driver, ChecksRefuseWithTheirWarnings) {
  struct Case {
    const char* name;
    std::function<void(RunFixture&)> setup;
    std::string text;  // UTF-8, %S = source upper-cased (ASCII), %D = destination
  };
  // %X stands for the refused folder and %R for the refused name; both are filled in, upper-cased,
  // in the loop below. The text "overlap" is no message but a mark that only the opening of the
  // warning is compared.
  const std::string missing_dir =
      "Извините, каталог \n\n%X\n\nне существует или недоступен.\n\nВыберите нужный каталог !\n";
  const std::string ambiguous =
      "Извините, имя \n\n%R\n\nподходит к нескольким файлам или каталогам, которые\n"
      "различаются только регистром букв.\n\nУкажите имя точно, с учётом регистра !\n";
  const std::vector<Case> cases = {
      {"missing source", [](RunFixture& f) { f.SetSource(f.tree.Root() + "nope"); }, missing_dir},
      {"empty source", [](RunFixture& f) { f.SetSource(""); }, missing_dir},
      {"empty destination", [](RunFixture& f) { f.SetDest(""); }, missing_dir},
      {"same folder", [](RunFixture& f) { f.SetDest(f.tree.Root() + "SRC"); }, "overlap"},
      {"inside", [](RunFixture& f) { f.SetDest(f.tree.Root() + "src/out"); }, "overlap"},
      {"holding", [](RunFixture& f) { f.SetDest(f.tree.Root()); }, "overlap"},
      {"through a link",
       [](RunFixture& f) {
         // The alias makes the destination's text look unrelated to the source, so the overlap
         // shows only once links are resolved.
         std::filesystem::create_directory_symlink(f.tree.Path() / "src", f.tree.Path() / "alias");
         f.SetDest(f.tree.Root() + "alias/x");
       },
       "overlap"},
      {"back into the source after a missing folder",
       [](RunFixture& f) { f.SetDest(f.tree.Root() + "other/new/../../src"); }, "overlap"},
      {"a destination name that fits case twins only ignoring case",
       [](RunFixture& f) {
         // Out and out both fit the typed OUT when case is ignored and neither fits it exactly, so
         // there is no ground for choosing one.
         f.tree.MakeDir("Out");
         f.tree.MakeDir("out");
         f.SetDest(f.tree.Root() + "OUT/new");
       },
       ambiguous},
      {"a start page name that fits case twins only ignoring case",
       [](RunFixture& f) {
         // The fixture already has src/start.htm, so this adds its twin; START.HTM equals neither.
         f.tree.Write("src/Start.htm", "");
         f.req.StartPage = f.tree.Root() + "src/START.HTM";
       },
       ambiguous},
      {"a suffix that leaves the folder", [](RunFixture& f) { f.req.AddK = "/../../X"; },
       "Извините, суффикс имени файла \n\n/../../X\n\nсодержит разделитель каталогов, \"..\" или "
       "управляющий символ.\n\nИсправьте суффикс в файле настроек !\n"},
      {"a suffix with a control byte", [](RunFixture& f) { f.req.AddT = "_\tt"; },
       "Извините, суффикс имени файла \n\n_?t\n\nсодержит разделитель каталогов, \"..\" или "
       "управляющий символ.\n\nИсправьте суффикс в файле настроек !\n"},
  };
  for (const Case& c : cases) {
    RunFixture f;
    f.tree.Write("src/page.htm", "p");
    c.setup(f);
    EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Refused) << c.name;
    // A single message means the clean-up question wasn't asked before the refusal.
    ASSERT_EQ(f.view.Messages().size(), 1u) << c.name;
    const auto& m = f.view.Messages()[0];
    EXPECT_EQ(m.kind, MsgKind::Warning) << c.name;
    std::string shown = U(m.text);
    // Messages break lines with \r\n, while the expected texts above use \n alone.
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    if (c.text == "overlap") {
      // rfind with position 0 can match only at the start, so this is a prefix test. The folder is
      // taken from the request after the run.
      EXPECT_EQ(
          shown.rfind("Извините, целевой каталог \n\n" + U(cp1251::AsciiUpper(f.req.DestDir)), 0),
          0u)
          << c.name << ": " << shown;
    } else {
      // Of the cases that use %X, only "empty destination" is refused for its destination; the
      // others concern the source.
      const Bytes& dir =
          c.name == std::string("empty destination") ? f.req.DestDir : f.req.SourceDir;
      std::string want = c.text;
      if (want.find("%X") != std::string::npos)
        want.replace(want.find("%X"), 2, U(cp1251::AsciiUpper(dir)));
      // The third character of the case name tells the two apart: "a destination..." has 'd' there
      // and gives OUT, "a start page..." has 's' and gives SRC/START.HTM. Renaming either case can
      // break this.
      if (want.find("%R") != std::string::npos)  // the name refused: OUT, or START.HTM
        want.replace(
            want.find("%R"), 2,
            U(cp1251::AsciiUpper(f.tree.Root())) + (c.name[2] == 'd' ? "OUT" : "SRC/START.HTM"));
      EXPECT_EQ(shown, want) << c.name;
    }
    // A run that got past the checks ends in Aqua, as later tests show; a refusal here leaves
    // White.
    EXPECT_EQ(f.view.Color(), LogColor::White) << c.name;
    EXPECT_FALSE(f.view.Locked()) << c.name;
    EXPECT_FALSE(f.tree.Exists("dst")) << c.name;
    EXPECT_TRUE(f.tree.Exists("src/page.htm")) << c.name;
  }
}

// The folder fields hold their text lower-cased; the spelling the user gave
// decides between folders that differ only in letter case.
TEST(Driver, TheFoldersResolveByTheSpellingTyped) {
  RunFixture f;
  f.tree.Write("src/start.htm", "s");
  f.tree.Write("Out/keep.txt", "k");
  f.tree.Write("out/other.txt", "o");
  f.SetDest(f.tree.Root() + "Out");
  // Out already exists, so the run asks about the clean-up; Yes makes it delete, which shows which
  // folder was chosen.
  f.view.QueueAnswer(Answer::Yes);
  ASSERT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  // Lower-cased, both folders read the same here, so only the files on disk can tell which one was
  // used.
  EXPECT_EQ(f.req.DestDir, cp1251::Lower(f.tree.Root() + "out/"));
  EXPECT_FALSE(f.tree.Exists("Out/keep.txt"));  // the clean-up emptied Out
  EXPECT_EQ(f.tree.Read("Out/start.htm"), "s");
  EXPECT_EQ(f.tree.Read("out/other.txt"), "o");  // and left out alone
  EXPECT_FALSE(f.tree.Exists("out/start.htm"));
}

TEST(Driver, MissingStartPageOrSequenceIsReportedAfterTheQuestion) {
  // Runs the same check on two request fields, the start page and the sequence file.
  for (Bytes RunRequest::*file : {&RunRequest::StartPage, &RunRequest::SeqName}) {
    RunFixture f;
    // The destination has to exist for the question to be asked; the warning then comes as the
    // second message.
    f.tree.MakeDir("dst");
    f.req.*file = f.tree.Root() + "src/Missing.htm";
    EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Refused);
    ASSERT_EQ(f.view.Messages().size(), 2u);
    EXPECT_EQ(f.view.Messages()[0].kind, MsgKind::ConfirmYesNo);
    EXPECT_EQ(U(f.view.Messages()[1].text),
              "Извините, файл \r\n\r\n" + U(cp1251::AsciiUpper(f.tree.Root())) +
                  "SRC/MISSING.HTM\r\n\r\nне существует или недоступен.\r\n\r\nВыберите нужный "
                  "файл !\r\n");
  }
}

// No answer is queued here, and the surviving keep.txt shows that the view's reply counts as No.
TEST(Driver, AnsweringNoKeepsTheDestinationAndOverwrites) {
  RunFixture f;
  f.tree.Write("dst/start.htm", "old");
  f.tree.Write("dst/keep.txt", "k");
  f.tree.Write("src/start.htm", "new");
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  ASSERT_FALSE(f.view.Messages().empty());
  EXPECT_EQ(U(f.view.Messages()[0].text),
            "Целевой каталог \r\n\r\n" + U(cp1251::AsciiUpper(f.req.DestDir)) +
                "\r\n\r\nуже существует. Хотите очистить его\r\n(без очистки файлы с "
                "одинаковыми\r\nименами будут перезаписаны) ?\r\n");
  EXPECT_EQ(f.tree.Read("dst/start.htm"), "new");
  EXPECT_EQ(f.tree.Read("dst/keep.txt"), "k");
}

TEST(Driver, RunListsHoldTheTableTheExtensionsAndTheSources) {
  RunFixture f;
  f.tree.Write("src/Docs/Page.htm", "");
  f.tree.Write("src/News/Index.html", "");
  f.req.Extensions = {"htm", "html"};
  f.SetCell(1, 1, W("Привет"));
  f.SetCell(3, 1, "Hi");
  // A source with no replacement in any column: it must appear in none of the lists below.
  f.SetCell(1, 2, "only source");
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  // Rows for file names come first, in walk order, followed by the user's rows. Sources are
  // written in lower case. "Hi" was set in column 3, the koi cell, so the cells on either side of
  // it stay empty.
  EXPECT_EQ(f.tree.Read("dst/replace.txt"),
            "page.htm||PAGE_t.HTM|PAGE_k.HTM|PAGE_m.HTM\r\n"
            "index.html||INDEX_t.HTML|INDEX_k.HTML|INDEX_m.HTML\r\n"
            "start.htm||START_t.HTM|START_k.HTM|START_m.HTM\r\n" +
                W("привет") + "|||Hi|\r\n");
  EXPECT_EQ(f.tree.Read("dst/hyper.txt"), "htm\r\nhtml\r\n");
  EXPECT_EQ(f.tree.Read("dst/markups.txt"),
            "page.htm\r\nindex.html\r\nstart.htm\r\n" + W("привет") + "\r\n");
  // Lengths count windows-1251 bytes: "привет" is 6, though it takes 12 in UTF-8.
  EXPECT_EQ(f.st.Markup[3].len_src, 6);
  EXPECT_EQ(f.st.Markup[3].len_koi, 2);
  EXPECT_EQ(f.st.Markup[3].len_trn, 0);
  // The log file is saved at the end of stage 2, before stage 3 logs more.
  const Bytes logfile = f.tree.Read("dst/LogFile.txt");
  // The saved file must be an exact beginning of the final log.
  EXPECT_EQ(f.view.LogText().substr(0, logfile.size()), logfile);
  EXPECT_EQ(U(logfile).find("Перевод"), std::string::npos);
  // One line per page, naming only its _t variant.
  EXPECT_EQ(f.tree.Read("dst/trans.txt"), f.req.DestDir + "DOCS/PAGE_t.HTM\r\n" + f.req.DestDir +
                                              "NEWS/INDEX_t.HTML\r\n" + f.req.DestDir +
                                              "START_t.HTM\r\n");
  EXPECT_EQ(f.view.Color(), LogColor::Aqua);
  EXPECT_FALSE(f.view.Locked());
}

TEST(Driver, TakesExactlyTheValidUserRows) {
  RunFixture f;
  struct Row {
    int r;
    const char* c1;
    const char* c2;
    const char* c3;
    const char* c4;
  };
  for (const Row row :
       {Row{1, "a", "", "", ""},    // source only: not taken
        Row{2, "", "x", "y", "z"},  // no source: not taken
        Row{3, "B", "", "", "m"},   // one replacement is enough
        Row{4, " ", "", " ", ""},   // a blank is text
        Row{30, "last", "t", "", ""}, Row{31, "hidden", "t", "k", "m"}}) {  // beyond the table
    f.SetCell(1, row.r, row.c1);
    f.SetCell(2, row.r, row.c2);
    f.SetCell(3, row.r, row.c3);
    f.SetCell(4, row.r, row.c4);
  }
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  // start.htm leads as the only page's row. Rows 3, 4 and 30 follow in grid order, with "B"
  // lower-cased.
  EXPECT_EQ(Column(f.st.Markup, &MarkupRow::src), (BytesList{"start.htm", "b", " ", "last"}));
  EXPECT_EQ(Column(f.st.Markup, &MarkupRow::mac), (BytesList{"START_m.HTM", "m", "", ""}));
  EXPECT_EQ(Column(f.st.Markup, &MarkupRow::koi), (BytesList{"START_k.HTM", "", " ", ""}));
}

TEST(Driver, TargetTotalCountsTickedVariants) {
  RunFixture f;
  f.tree.Write("src/a.htm", "");
  f.Tick(Variant::Koi8, false);
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  // a.htm and start.htm; with Koi8 unticked two variants remain, so 2 x 2 = 4 targets.
  EXPECT_EQ(f.st.HtmCount, 2);
  EXPECT_EQ(f.st.TargetTotal, 4);
}

TEST(Driver, TooManyRowsStopAfterTheCopyWithAWarning) {
  RunFixture f;
  // 1000 pages and start.htm fill the 1001 rows exactly, so the two user rows below are what
  // exceeds the limit, giving the 1003 in the warning.
  for (int i = 0; i < kMaxMarkupRows - 1; ++i)
    f.tree.Write("src/p" + std::to_string(i) + ".htm", "");
  f.SetCell(1, 1, "x");
  f.SetCell(2, 1, "y");
  f.SetCell(1, 2, "z");
  f.SetCell(2, 2, "w");
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Refused);
  ASSERT_EQ(f.view.Messages().size(), 1u);
  EXPECT_EQ(U(f.view.Messages()[0].text),
            "Извините, таблица замены содержит 1003 строк,\r\nа допускается не более 1001.\r\n\r\n"
            "Файлы сторонних языков не создаются.\r\n");
  EXPECT_EQ(f.st.Markup.Size(), static_cast<size_t>(kMaxMarkupRows));
  // The copies made before the refusal stay, but not even the first list is written.
  EXPECT_TRUE(f.tree.Exists("dst/p0.htm"));
  for (const char* list : {"dst/replace.txt", "dst/hyper.txt", "dst/LogFile.txt"})
    EXPECT_FALSE(f.tree.Exists(list)) << list;
  EXPECT_FALSE(f.view.Locked());
}

// Which run lists exist after a stop requested at each point of a run.
TEST(Driver, StopTestsLeaveTheRunListsOfTheStagesDone) {
  struct Case {
    const char* name;
    std::function<void(RunFixture&)> arm;
    std::vector<std::string> present, absent;
  };
  // Builds a setup function that raises the stop at any event while the stage line begins with the
  // prefix. The prefix is captured by value because the returned function outlives this call.
  const auto stop_at_action = [](const char* prefix) {
    return [prefix](RunFixture& f) {
      f.view.on_events = [&f, prefix] {
        if (U(f.view.StageLine()).rfind(prefix, 0) == 0) f.st.StopFlag = true;
      };
    };
  };
  const std::vector<Case> cases = {
      {"before the run",
       [](RunFixture& f) { f.st.StopFlag = true; },
       {},
       {"dst", "dst/replace.txt"}},
      {"stage 1",
       stop_at_action("1 этап"),
       {"dst/replace.txt", "dst/a.htm"},
       {"dst/hyper.txt", "dst/markups.txt", "dst/LogFile.txt", "dst/trans.txt"}},
      {"stage 3",
       stop_at_action("3 этап"),
       {"dst/replace.txt", "dst/hyper.txt", "dst/markups.txt", "dst/LogFile.txt", "dst/trans.txt"},
       {}},
  };
  for (const Case& c : cases) {
    RunFixture f;
    f.tree.Write("src/a.htm", "");
    f.tree.Write("src/b.htm", "");
    c.arm(f);
    EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Stopped) << c.name;
    for (const auto& p : c.present) EXPECT_TRUE(f.tree.Exists(p)) << c.name << ": " << p;
    for (const auto& p : c.absent) EXPECT_FALSE(f.tree.Exists(p)) << c.name << ": " << p;
    // The run clears the flag itself, or the next run would stop at once.
    EXPECT_FALSE(f.st.StopFlag) << c.name;
    EXPECT_FALSE(f.view.Locked()) << c.name;
    EXPECT_EQ(f.view.Color(), LogColor::Aqua) << c.name;
  }
}

TEST(Driver, AStopInStageThreeHandsNoFurtherPageOverButListsThemAll) {
  RunFixture f;
  f.tree.Write("src/a.htm", "");
  f.tree.Write("src/b.htm", "");
  // Raises the stop as soon as the newest log line announces a page for translation, which is
  // during the first of the three.
  f.view.on_events = [&] {
    const auto log = f.Log();
    if (!log.empty() && log.back().rfind("Переводится файл", 0) == 0) f.st.StopFlag = true;
  };
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Stopped);
  const auto log = f.Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.rfind("Переводится файл", 0) == 0; }),
            1);
  // a.htm, b.htm and start.htm: the list file is complete although only one page was announced.
  EXPECT_EQ(SplitLines(f.tree.Read("dst/trans.txt")).size(), 3u);
}

TEST(Driver, AnErrorReleasesTheControlsBeforeItEndsTheRun) {
  RunFixture f;
  // Made read-only below, so overwriting it in the copy stage fails while the controls are locked.
  f.tree.Write("dst/start.htm", "old");
  ::chmod((f.tree.Path() / "dst/start.htm").c_str(), 0444);
  f.st.StopFlag = false;
  EXPECT_THROW(StartCreateClick(f.st, f.req, f.view, f.view), PlatformError);
  EXPECT_FALSE(f.view.Locked());
  EXPECT_EQ(f.view.Color(), LogColor::Aqua);
}

TEST(Driver, EmptySourceTreeWithNewDestinationFailsOnTheFirstList) {
  RunFixture f;
  std::filesystem::remove(f.tree.Path() / "src/start.htm");
  // The start page has just been removed, so the field is pointed at another file to get past the
  // check for a missing one.
  f.req.StartPage = f.tree.Root() + "seq.seq";
  // The message is examined too, so the exception is caught by hand; FAIL covers a run that throws
  // nothing.
  try {
    StartCreateClick(f.st, f.req, f.view, f.view);
    FAIL();
  } catch (const PlatformError& e) {
    // With nothing to copy the destination folder was never made, so the first file written into
    // it can't be created.
    EXPECT_EQ(Bytes(e.what()), "Cannot create file " + f.req.DestDir + "replace.txt");
  }
}

TEST(Driver, LogsTheStageHeaders) {
  RunFixture f;
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  const std::string S = U(cp1251::AsciiUpper(f.req.SourceDir)),
                    D = U(cp1251::AsciiUpper(f.req.DestDir));
  const auto log = f.Log();
  // Stops the test before the fixed indexes below could run past the end of a short log.
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(log[0], "=== Копирование файлов из каталога " + S + " ===");
  EXPECT_EQ(log[1], "=== в каталог " + D + " ===");
  EXPECT_EQ(log[2], "  ");
  EXPECT_TRUE(Has(log, "=== Создание гипертекстовых файлов сторонних языков ==="));
  EXPECT_TRUE(Has(log, "=== с соответствующей заменой строк внутри них ==="));
  EXPECT_TRUE(Has(log, "=== Перевод гипертекстовых файлов на английский язык ==="));
  // start.htm is the only page, so its translation line is the last one. It spells the folder as
  // stored, unlike the upper-cased headers.
  EXPECT_EQ(log.back(), "Переводится файл " + U(f.req.DestDir) + "START_t.HTM ...");
  EXPECT_EQ(U(f.view.StageLine()), "3 этап. Перевод гипертекстовых файлов... ESC-прервать");
}

}  // namespace
}  // namespace ls
