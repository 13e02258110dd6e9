/*
 * Runs the copy pass on real temporary trees and checks the files, table rows, log lines and
 * counters it leaves behind. Most tests go through Stage1, which walks the source and hands each
 * entry to CopyPass directly; the two threaded tests call RunCopyStage with a worker count set in
 * the request. Request, run state and recording view all live in the fixture, so a test sets up
 * the tree and request first, runs the pass once, and then reads the results from the same
 * fixture.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "platform/cp1251.h"
#include "platform/error.h"
#include "run/passes/copy_pass.h"
#include "run/passes/walk.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

using test::RunFixture;
using test::W;

// Replaces the extension list each time, so a test that needs other extensions can't set them
// before calling this. The caller owns the pass state, which lets it read fields such as overflow
// after the walk.
void Stage1(RunFixture& f, CopyPassState& pass) {
  f.req.Extensions = {"htm", "html"};
  WalkTree(
      f.st, f.req.SourceDir, [&](const WalkEntry& e) { CopyPass(f.st, f.req, f.view, pass, e); },
      &f.view);
}

// A tree of files of many sizes, each beginning with its own size, with
// entries the walk logs between them (a broken link, a folder link, a case
// twin).
void WriteMixedTree(RunFixture& f) {
  const auto src = f.tree.Path() / "src";
  // i % 3 is zero for 14 of the 40 numbers (0, 3, ... 39), so 14 pages go to src/b and 26 to
  // src/a.
  for (int i = 0; i < 40; ++i) {
    const size_t size = size_t{100} << (i % 12);  // 100 bytes to 200 KB
    // The smallest size, 100, is longer than its prefix "100:", so the resize below pads the page
    // and never cuts the prefix off.
    Bytes page = std::to_string(size) + ":";
    page.resize(size, static_cast<char>('a' + i % 26));
    f.tree.Write(Cat(i % 3 ? "src/a/" : "src/b/", "Page", std::to_string(i), ".htm"), page);
  }
  // Differs from src/a/Page7.htm only in letter case (7 % 3 is 1, so that page is in src/a). It
  // has no size prefix, so its length would not be checked.
  f.tree.Write("src/a/page7.HTM", "twin");
  std::filesystem::create_symlink(src / "nowhere", src / "a/broken.htm");
  std::filesystem::create_directory_symlink(src / "b", src / "dlink");
}

// The files below dst, each checked to be whole when it has a size prefix.
size_t WholeFilesIn(RunFixture& f) {
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(f.tree.Path() / "dst")) {
    if (!e.is_regular_file()) continue;
    ++files;
    // Read takes a path relative to the tree's root, while the iterator yields full ones.
    const std::string bytes = f.tree.Read(std::filesystem::relative(e.path(), f.tree.Path()));
    const size_t colon = bytes.find(':');
    // The longest prefix is "204800:", with its colon at index 6, so a limit of 8 covers every
    // generated page. Files without a colon near the start are counted but not measured. A file
    // that had one after something other than a number would make stoul throw.
    if (colon != std::string::npos && colon < 8) {
      EXPECT_EQ(bytes.size(), std::stoul(bytes.substr(0, colon))) << e.path();
    }
  }
  return files;
}

// Copies on two threads show and write what one thread does: the same log,
// the last action line, the pauses, the counts, the table and whole files.
TEST(CopyPass, TwoThreadsShowAndWriteWhatOneDoes) {
  // One slot per run: seen[0] holds the run with one worker, seen[1] the run with two.
  struct Seen {
    std::vector<std::string> log;
    Bytes action;
    int64_t delayed = 0;
    uint32_t failures = 0;
    BytesList rows;
    size_t files = 0;
  } seen[2];
  for (const unsigned workers : {1u, 2u}) {
    // A new fixture for each run, so the second starts with an empty destination and zeroed
    // counters.
    RunFixture f;
    WriteMixedTree(f);
    f.req.Workers = workers;
    CopyPassState pass;
    f.req.Extensions = {"htm", "html"};
    RunCopyStage(f.st, f.req, f.view, pass);
    // Each fixture has a folder of its own: the lines are compared without it.
    const auto without = [](std::string line, const std::string& root) {
      for (size_t at; (at = line.find(root)) != std::string::npos;) line.erase(at, root.size());
      return line;
    };
    std::vector<std::string> log;
    // The log spells the root in lower case and is compared as UTF-8, while the action line has it
    // in upper case and in windows-1251. Each is therefore stripped with a root in its own
    // spelling.
    const std::string root = test::U(cp1251::Lower(f.tree.Root()));  // as the log spells it
    for (const std::string& line : f.Log()) log.push_back(without(line, root));
    seen[workers - 1] = {log,
                         without(f.view.CurrentActionLine(), cp1251::Upper(f.tree.Root())),
                         f.view.DelayedMs(),
                         f.st.FailureCount,
                         f.st.Markup.Sources(),
                         WholeFilesIn(f)};
  }
  // The 40 generated pages and the fixture's start.htm make at least 41. Without this check two
  // runs that both copied nothing would pass as equal.
  EXPECT_GT(seen[0].files, 40u);
  // Vectors compare element by element, so the order of the lines must match too, not just their
  // set.
  EXPECT_EQ(seen[0].log, seen[1].log);
  EXPECT_EQ(seen[0].action, seen[1].action);
  EXPECT_EQ(seen[0].delayed, seen[1].delayed);
  EXPECT_EQ(seen[0].failures, seen[1].failures);
  EXPECT_EQ(seen[0].rows, seen[1].rows);
  EXPECT_EQ(seen[0].files, seen[1].files);
}

// A stop while files are being copied on two threads: every copy begun is
// finished and logged, and nothing is created after the stop.
TEST(CopyPass, AStopOnTwoThreadsLeavesEveryLoggedCopyWholeAndNoOther) {
  RunFixture f;
  WriteMixedTree(f);
  f.req.Workers = 2;
  int events = 0;
  f.view.on_events = [&] {
    // Fires once, at the twelfth event, which must fall after the first copy is logged and before
    // the last; the bounds on `logged` below check that.
    if (++events == 12) f.st.StopFlag = true;
  };
  CopyPassState pass;
  f.req.Extensions = {"htm", "html"};
  RunCopyStage(f.st, f.req, f.view, pass);
  // Had the stop never been raised, the counts below would describe an ordinary full run.
  ASSERT_TRUE(f.st.StopFlag);
  // Lines for entries passed over also contain " -> ", but are followed by a reason instead of the
  // destination folder, so they don't match.
  const std::string copied = " -> " + test::U(f.req.DestDir);
  size_t logged = 0;
  for (const std::string& line : f.Log()) logged += line.find(copied) != std::string::npos;
  EXPECT_GT(logged, 0u);
  EXPECT_LT(logged, 40u);
  // Equality works both ways: a logged copy missing from the disk lowers the left side, and a file
  // created without a log line raises it. The helper also checks the size of each prefixed file.
  EXPECT_EQ(WholeFilesIn(f), logged);
}

TEST(CopyPass, CopiesTheTreeWithUpperFoldersAndLowerFiles) {
  RunFixture f;
  f.tree.Write("src/Docs/Page.htm", "page");
  f.tree.Write("src/News/Index.HTM", "news");
  f.tree.Write("src/Docs/index.htm", "docs");
  f.tree.Write("src/Статьи/Обзор.htm", "obzor");
  // The next few names probe the splitting of name and extension: a leading dot, no dot at all, a
  // trailing dot, and a folder ending in a dot.
  f.tree.Write("src/.hidden", "h");
  f.tree.Write("src/README", "");
  f.tree.Write("src/notes.", "n");
  f.tree.Write("src/dir./inner.txt", "i");
  // Made read-only below: a source without write permission must still be copied.
  f.tree.Write("src/ro.gif", "gif");
  ::chmod((f.tree.Path() / "src/ro.gif").c_str(), 0444);
  CopyPassState pass;
  Stage1(f, pass);
  EXPECT_EQ(f.tree.Read("dst/DOCS/page.htm"), "page");
  EXPECT_EQ(f.tree.Read("dst/DOCS/index.htm"), "docs");
  EXPECT_EQ(f.tree.Read("dst/NEWS/index.htm"), "news");
  EXPECT_EQ(f.tree.Read("dst/СТАТЬИ/обзор.htm"), "obzor");
  EXPECT_EQ(f.tree.Read("dst/.hidden"), "h");
  EXPECT_EQ(f.tree.Read("dst/readme"), "");
  EXPECT_EQ(f.tree.Read("dst/notes."), "n");
  EXPECT_EQ(f.tree.Read("dst/DIR./inner.txt"), "i");
  EXPECT_EQ(f.tree.Read("dst/ro.gif"), "gif");
  // Two INDEX.HTM in two folders: both counted, one row; file names give
  // rows in walk order.
  EXPECT_EQ(f.st.HtmCount, 5);
  EXPECT_EQ(f.st.Markup.Sources(),
            (BytesList{"INDEX.HTM", "PAGE.HTM", "START.HTM", W("ОБЗОР.HTM")}));
  // The suffix goes between stem and extension and keeps its lower case, while the rest of the
  // name is upper-cased.
  EXPECT_EQ(f.st.Markup[0].trn, "INDEX_t.HTM");
  EXPECT_EQ(f.st.Markup[1].koi, "PAGE_k.HTM");
  EXPECT_EQ(f.st.Markup[3].mac, W("ОБЗОР_m.HTM"));
}

TEST(CopyPass, LogsAndShowsEachCopy) {
  RunFixture f;
  f.tree.Write("src/Docs/Page.htm", "");
  CopyPassState pass;
  Stage1(f, pass);
  const std::string src = test::U(f.req.SourceDir), dst = test::U(f.req.DestDir);
  // The log keeps the stored spelling of both folders and upper-cases only the part below them,
  // even though the file on disk is page.htm. The action line upper-cases the whole path.
  EXPECT_EQ(f.Log(), (std::vector<std::string>{src + "DOCS/PAGE.HTM -> " + dst + "DOCS/PAGE.HTM",
                                               src + "START.HTM -> " + dst + "START.HTM"}));
  EXPECT_EQ(f.view.CurrentActionLine(), W("Файл ") + cp1251::Upper(f.req.SourceDir) + "START.HTM" +
                                            W(" копируется в файл ") +
                                            cp1251::Upper(f.req.DestDir) + "START.HTM");
  // 50 ms for each of the two copies.
  EXPECT_EQ(f.view.DelayedMs(), 2 * 50);
}

// Target names are looked up ignoring case before new ones are made, so docs/a.txt lands in the
// existing Docs/A.TXT and no DOCS folder appears beside it.
TEST(CopyPass, OverwritesAndKeepsAnExistingFoldersCase) {
  RunFixture f;
  f.tree.Write("src/docs/a.txt", "new");
  f.tree.Write("dst/Docs/A.TXT", "old");
  CopyPassState pass;
  Stage1(f, pass);
  EXPECT_EQ(f.tree.Read("dst/Docs/A.TXT"), "new");
  EXPECT_FALSE(f.tree.Exists("dst/DOCS"));
}

TEST(CopyPass, LogsAFolderLinkInsteadOfFollowingIt) {
  RunFixture f;
  f.tree.Write("outside/secret.htm", "s");
  std::filesystem::create_directory_symlink(f.tree.Path() / "outside", f.tree.Path() / "src/link");
  // This link points at the folder that holds it, so a walk that followed links would descend
  // without end.
  std::filesystem::create_directory_symlink(f.tree.Path() / "src", f.tree.Path() / "src/loop");
  CopyPassState pass;
  Stage1(f, pass);
  EXPECT_FALSE(f.tree.Exists("dst/LINK"));
  EXPECT_FALSE(f.tree.Exists("dst/LOOP"));
  const auto log = f.Log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      test::U(f.req.SourceDir) + "LINK -> ссылка на каталог, не копируется"),
            log.end());
}

// Only regular files and links to them are copied; every other entry gets
// a line and a counted failure, and the copy goes on.
TEST(CopyPass, EntriesThatAreNoFilesAreLoggedCountedAndPassedOver) {
  RunFixture f;
  const auto src = f.tree.Path() / "src";
  f.tree.Write("src/real.htm", "r");
  f.tree.Write("elsewhere/dir/x", "x");
  std::filesystem::create_symlink(src / "real.htm", src / "flink.htm");
  std::filesystem::create_symlink(src / "nowhere", src / "broken.htm");
  // The link resolves to a character device, so it must be judged by what it points at, not by
  // being a link.
  std::filesystem::create_symlink("/dev/null", src / "null.htm");
  std::filesystem::create_directory_symlink(f.tree.Path() / "elsewhere", src / "dlink");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (src / "sock").string();
  // sun_path has a fixed size. Strictly less leaves room for the terminating zero, which the
  // zeroed struct already holds.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  // Binding is what creates the socket's entry in the source folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  CopyPassState pass;
  Stage1(f, pass);
  ::close(sock);

  EXPECT_EQ(f.tree.Read("dst/flink.htm"), "r");  // a link to a file is read through
  EXPECT_EQ(f.tree.Read("dst/real.htm"), "r");
  for (const char* gone : {"dst/broken.htm", "dst/null.htm", "dst/DLINK", "dst/sock"})
    EXPECT_FALSE(f.tree.Exists(gone)) << gone;
  const std::string s = test::U(f.req.SourceDir);
  const auto log = f.Log();
  for (const std::string& line : {s + "BROKEN.HTM -> ссылка никуда не ведёт, не копируется",
                                  s + "DLINK -> ссылка на каталог, не копируется",
                                  s + "NULL.HTM -> не обычный файл (канал, сокет или устройство), "
                                      "не копируется",
                                  s + "SOCK -> не обычный файл (канал, сокет или устройство), "
                                      "не копируется"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
  // broken.htm, null.htm, dlink and sock, one failure each.
  EXPECT_EQ(f.st.FailureCount, 4u);
  EXPECT_EQ(f.st.HtmCount, 3);  // real, flink and start
}

TEST(CopyPass, ARefusedTargetRaisesThePlatformError) {
  RunFixture f;
  f.tree.Write("src/a.htm", "new");
  f.tree.Write("dst/a.htm", "old");
  ::chmod((f.tree.Path() / "dst/a.htm").c_str(), 0444);
  CopyPassState pass;
  EXPECT_THROW(Stage1(f, pass), PlatformError);
  // The error must come before the old content is truncated or removed.
  EXPECT_EQ(f.tree.Read("dst/a.htm"), "old");
}

TEST(CopyPass, NamesBeyondTheTableAreCountedNotStored) {
  RunFixture f;
  // With a limit of 1001 rows this writes p0 to p1002, 1003 pages; start.htm makes 1004. The table
  // takes 1001 and the other 3 go to the overflow, while HtmCount still counts all 1004.
  for (int i = 0; i < kMaxMarkupRows + 2; ++i)
    f.tree.Write("src/p" + std::to_string(i) + ".htm", "");
  CopyPassState pass;
  Stage1(f, pass);
  EXPECT_EQ(f.st.Markup.Size(), static_cast<size_t>(kMaxMarkupRows));
  EXPECT_EQ(pass.overflow, 3u);  // 1003 pages and start.htm
  EXPECT_EQ(f.st.HtmCount, kMaxMarkupRows + 3);
}

}  // namespace
}  // namespace ls
