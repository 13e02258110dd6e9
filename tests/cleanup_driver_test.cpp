// The clean-up as a run reaches it: through Create and through
// lingsite-batch --clean.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/cp1251.h"
#include "platform/error.h"
#include "platform/text_lines.h"
#include "state/memory_view.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

namespace fs = std::filesystem;
using test::U;
using Lines = std::vector<std::string>;

// The run fixture's request, with a Yes to the clean-up and the translation
// variant off (no translator in these tests).
struct CleanUpRun : test::RunFixture {
  // One Yes is queued, enough for the single clean-up question of a run. A test that starts a
  // second run needs a fixture of its own.
  CleanUpRun() {
    Tick(Variant::Translate, false);
    view.QueueAnswer(Answer::Yes);
  }
  // The file's Windows-1251 lines as UTF-8, so that they compare with the literals in this source.
  Lines FileLines(const std::string& rel) const {
    Lines out;
    for (const Bytes& l : SplitLines(tree.Read(rel))) out.push_back(U(l));
    return out;
  }
};

TEST(CleanUpDriver, LogFileShowsTheCleanUpThenTheRun) {
  CleanUpRun f;
  f.tree.Write("src/docs/page.htm", "page");
  f.tree.Write("dst/old/old.txt", "old");
  // The old log has another case than the LogFile.txt the run writes. It must go like any other
  // file, and its removal shows up in the new log.
  f.tree.Write("dst/logfile.txt", "earlier run");
  // This line is missing from the expected file, which shows that the run empties the log before
  // its own first line.
  f.view.AppendLog("help text shown at start-up");
  // No variant pages: stage 2 then logs nothing below its header, so the
  // whole log file is known.
  f.Tick(Variant::Koi8, false);
  f.Tick(Variant::Mac, false);
  ASSERT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);

  // Clean-up lines and headers show the whole path in capitals, so they need D and S. Copy lines
  // keep the folder as the request gives it and raise only the part below it, so they need d and
  // s.
  const std::string d = U(f.req.DestDir), s = U(f.req.SourceDir);
  const std::string D = U(cp1251::AsciiUpper(f.req.DestDir));
  const std::string S = U(cp1251::AsciiUpper(f.req.SourceDir));
  // All files go before the first folder, since a folder can be removed only once it is empty.
  const Lines expected{
      "=== Удаляются файлы из каталога " + D + " ===",
      "  ",
      "Файл " + D + "LOGFILE.TXT успешно удален",
      "Файл " + D + "OLD/OLD.TXT успешно удален",
      "  ",
      "=== Удаляются подкаталоги из каталога " + D + " ===",
      "  ",
      "Каталог " + D + "OLD успешно удален",
      "=== Копирование файлов из каталога " + S + " ===",
      "=== в каталог " + D + " ===",
      "  ",
      s + "DOCS/PAGE.HTM -> " + d + "DOCS/PAGE.HTM",
      s + "START.HTM -> " + d + "START.HTM",
      "  ",
      "=== Создание гипертекстовых файлов сторонних языков ===",
      "=== с соответствующей заменой строк внутри них ===",
      "  ",
  };
  EXPECT_EQ(f.FileLines("dst/LogFile.txt"), expected);
  EXPECT_FALSE(f.tree.Exists("dst/old"));
  EXPECT_FALSE(f.tree.Exists("prog/del_dir.txt"));
}

TEST(CleanUpDriver, TheListFolderIsMadeWhenMissingAndAnUnusableOneStopsTheRunFirst) {
  {
    CleanUpRun f;
    f.tree.Write("dst/a/old.txt", "old");
    // None of these nested folders exists yet, so the run has to make the whole chain before it
    // can write its list there.
    f.st.Dirs.state = f.tree.Root() + "home/.local/state/lingsite/";
    EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
    EXPECT_FALSE(f.tree.Exists("dst/a"));
    EXPECT_TRUE(f.tree.Exists("home/.local/state/lingsite"));
    EXPECT_FALSE(f.tree.Exists("home/.local/state/lingsite/del_dir.txt"));
  }
  {
    // A file where the folder should be fails for root too.
    CleanUpRun f;
    f.tree.Write("dst/a/old.txt", "old");
    f.tree.Write("state", "");
    f.st.Dirs.state = f.tree.Root() + "state/";
    f.view.AppendLog("help text shown at start-up");
    try {
      StartCreateClick(f.st, f.req, f.view, f.view);
      // Reached only when nothing was thrown. An exception of another type passes the handler and
      // fails the test through gtest.
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(U(e.what()), "Cannot create file " + U(f.tree.Root()) + "state/del_dir.txt");
    }
    EXPECT_EQ(f.tree.Read("dst/a/old.txt"), "old");            // nothing deleted
    EXPECT_EQ(f.Log(), Lines{"help text shown at start-up"});  // nor the log emptied
  }
}

TEST(CleanUpDriver, EscDuringTheCleanUpEndsTheRunBeforeTheCopy) {
  CleanUpRun f;
  for (const char* n : {"dst/a.txt", "dst/b.txt", "dst/c.txt"}) f.tree.Write(n, "x");
  // The stop is requested each time the run lets the view handle events. One file is gone and
  // b.txt is still there, so the flag is looked at between two deletions.
  f.view.on_events = [&] { f.st.StopFlag = true; };
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Stopped);
  EXPECT_FALSE(f.tree.Exists("dst/a.txt"));
  EXPECT_TRUE(f.tree.Exists("dst/b.txt"));
  EXPECT_FALSE(f.tree.Exists("dst/start.htm"));
  // The run clears the flag as it ends; left set, it could stop the next run at once.
  EXPECT_FALSE(f.st.StopFlag);
}

TEST(CleanUpDriver, OverlappingDestinationIsRefusedBeforeTheQuestion) {
  // In turn: the source itself, a folder inside it, the tree's root that contains it, a link to
  // it, and a path that leads back to it through "..". The last two overlap only once the path is
  // resolved, so comparing the text would not find them.
  for (const char* dest : {"src", "src/docs", "", "srclink", "src/docs/.."}) {
    SCOPED_TRACE(dest);
    CleanUpRun f;
    f.tree.Write("src/docs/page.htm", "page");
    fs::create_symlink(f.tree.Path() / "src", f.tree.Path() / "srclink");
    f.SetDest(f.tree.Root() + dest);
    EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Refused);
    // A single message, and a warning, means the question was never put, although a Yes was
    // waiting for it.
    ASSERT_EQ(f.view.Messages().size(), 1u);
    EXPECT_EQ(f.view.Messages()[0].kind, MsgKind::Warning);
    EXPECT_EQ(f.tree.Read("src/docs/page.htm"), "page");
  }
  // A neighbour whose name merely starts like the source's is no overlap.
  CleanUpRun f;
  // "src2" begins with "src", so a comparison by prefix that ignores the folder separator would
  // refuse it.
  f.tree.Write("src2/stale.txt", "x");
  f.SetDest(f.tree.Root() + "src2");
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  EXPECT_EQ(f.view.Messages().at(0).kind, MsgKind::ConfirmYesNo);
  EXPECT_FALSE(f.tree.Exists("src2/stale.txt"));
}

TEST(CleanUpDriver, BatchCleanOptionEmptiesTheDestination) {
  // Only the fixture's files and FileLines serve here. The run takes place in a child process, so
  // the queued Yes plays no part and --clean has to stand in for it.
  CleanUpRun f;
  const test::TempTree& tree = f.tree;
  tree.Write("dst/old/old.txt", "old");
  tree.Write("outside/keep.txt", "keep");
  // The clean-up has to remove the link without going through it. The log therefore names LINK
  // among the folders but no KEEP.TXT among the files, and the file outside survives.
  fs::create_symlink(tree.Path() / "outside", tree.Path() / "dst/link");
  // A copy of the program of its own, so that its del_dir.txt is this
  // test's alone.
  const fs::path bin = tree.Path() / "prog/lingsite-batch";
  fs::copy_file(LINGSITE_BATCH, bin);
  const auto at = [&](const char* rel) { return (tree.Path() / rel).string(); };
  std::string cmd;
  // Single quotes keep the shell that std::system starts from splitting or expanding an argument.
  for (const std::string& arg :
       {bin.string(), std::string("--ini"), at("prog/lingsite.ini"), std::string("--source"),
        at("src"), std::string("--dest"), at("dst"), std::string("--start"), at("src/start.htm"),
        std::string("--seq"), at("seq.seq"), std::string("--variants"), std::string("none"),
        std::string("--clean"), std::string("--quiet")})
    cmd.append("'").append(arg).append("' ");
  cmd.append("2>").append(at("stderr.txt"));
  const int rc = std::system(cmd.c_str());
  // std::system returns a wait status, and WEXITSTATUS means something only after a normal exit.
  ASSERT_TRUE(WIFEXITED(rc));
  ASSERT_EQ(WEXITSTATUS(rc), 0) << tree.Read("stderr.txt");

  const std::string D = U(cp1251::AsciiUpper(tree.Root() + "dst/"));
  const Lines log = f.FileLines("dst/LogFile.txt");
  // Guards the range below, which would run past the end of a shorter log.
  ASSERT_GE(log.size(), 9u);
  // Eight clean-up lines and the header of the copy, which shows that nothing comes between the
  // two stages. What the copy logs after that is left open.
  EXPECT_EQ(Lines(log.begin(), log.begin() + 9),
            (Lines{"=== Удаляются файлы из каталога " + D + " ===", "  ",
                   "Файл " + D + "OLD/OLD.TXT успешно удален", "  ",
                   "=== Удаляются подкаталоги из каталога " + D + " ===", "  ",
                   "Каталог " + D + "OLD успешно удален", "Каталог " + D + "LINK успешно удален",
                   "=== Копирование файлов из каталога " +
                       U(cp1251::AsciiUpper(tree.Root() + "src/")) + " ==="}));
  EXPECT_EQ(tree.Read("outside/keep.txt"), "keep");
  EXPECT_TRUE(tree.Exists("dst/start.htm"));
  EXPECT_FALSE(tree.Exists("prog/del_dir.txt"));
}

}  // namespace
}  // namespace ls
