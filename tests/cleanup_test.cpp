// Emptying the destination: the two passes the run driver calls after a Yes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/error.h"
#include "platform/text_lines.h"
#include "run/passes/cleanup.h"
#include "run/passes/walk.h"
#include "state/memory_view.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

namespace fs = std::filesystem;
using test::U;
using test::W;
using Lines = std::vector<std::string>;

// Each test gets its own scratch tree with two sibling folders. The state folder prog/ holds the
// list file del_dir.txt and dest/ is what gets emptied, so the list file is never itself among the
// entries to delete.
class CleanUp : public ::testing::Test {
 protected:
  CleanUp() {
    tree.MakeDir("prog");
    tree.MakeDir("dest");
    st.Dirs.state = tree.Root() + "prog/";
    req.DestDir = tree.Root() + "dest/";
  }

  // What the run driver does between its header lines.
  void Run() {
    // The walk has to come first: for each entry DeleteFilePass either deletes a file or records a
    // folder in st.DirList, and the second pass works from that record.
    WalkTree(
        st, req.DestDir, [&](const WalkEntry& e) { DeleteFilePass(st, req, view, e); }, &view,
        CaseTwins::kEvery);
    // Folders wait until the files are gone, because a folder that still holds something cannot be
    // removed.
    DeleteDirectories(st, req, view);
  }

  // A result line for an entry below the destination (rel in upper case).
  std::string File(const std::string& rel, bool ok = true) const { return Line("Файл", rel, ok); }
  std::string Dir(const std::string& rel, bool ok = true) const { return Line("Каталог", rel, ok); }
  // AsciiUpper is applied to the destination alone, so callers must spell rel exactly as the log
  // shows it, which is upper case.
  std::string Line(const std::string& kind, const std::string& rel, bool ok) const {
    return kind + " " + U(cp1251::AsciiUpper(req.DestDir)) + rel +
           (ok ? " успешно удален" : " удалить не удалось...");
  }

  // Log lines are kept in the program's own code page; U turns them into UTF-8 so that they
  // compare with the literals in this source.
  Lines Log() const {
    Lines out;
    for (const Bytes& l : view.LogLines()) out.push_back(U(l));
    return out;
  }
  // fs::is_empty throws when the path is missing, so this also fails if the clean-up took the
  // destination folder itself.
  bool DestEmpty() const { return fs::is_empty(tree.Path() / "dest"); }
  // The target need not exist, which lets a test make a dangling link.
  void Link(const std::string& target, const std::string& rel) const {
    fs::create_symlink(tree.Path() / target, tree.Path() / rel);
  }
  void Chmod(const std::string& rel, fs::perms p) const { fs::permissions(tree.Path() / rel, p); }

  test::TempTree tree;
  RunState st;
  RunRequest req;
  MemoryView view;
};

constexpr auto kReadOnlyFile =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// The execute bits let a walk still reach the entries of the folder; what is missing is the right
// to change them.
constexpr auto kReadOnlyDir =
    kReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

TEST_F(CleanUp, EmptyDestinationLogsNothingAndIgnoresAStaleList) {
  // A list left by an earlier, broken run must not steer this one.
  tree.MakeDir("outside");
  // The stale list names a real folder outside the destination. If the second pass trusted what it
  // found on disk, outside/ would be gone at the end.
  tree.Write("prog/del_dir.txt", tree.Root() + "outside\r\n");
  Run();
  EXPECT_EQ(Log(), Lines{});
  EXPECT_TRUE(st.DirList.empty());
  EXPECT_EQ(view.DelayedMs(), 0);
  EXPECT_TRUE(tree.Exists("outside"));
  EXPECT_TRUE(tree.Exists("dest"));
  EXPECT_FALSE(tree.Exists("prog/del_dir.txt"));
}

TEST_F(CleanUp, FilesFirstThenFoldersDeepestFirst) {
  tree.Write("dest/a/b/c/y.txt", "y");
  tree.Write("dest/a/x.txt", "x");
  tree.MakeDir("dest/a/d");
  tree.Write("dest/top.txt", "t");
  Bytes list_seen;
  // The list file exists only while folders are being removed, so it has to be caught from inside
  // an event callback. The first non-empty reading is kept.
  view.on_events = [&] {
    if (list_seen.empty() && tree.Exists("prog/del_dir.txt"))
      list_seen = tree.Read("prog/del_dir.txt");
  };
  Run();

  // Folders are collected parent first (A, A/B, A/B/C, A/D) and removed from the end of that list,
  // so a child always goes before its parent.
  EXPECT_EQ(Log(), (Lines{File("A/B/C/Y.TXT"), File("A/X.TXT"), File("TOP.TXT"), Dir("A/D"),
                          Dir("A/B/C"), Dir("A/B"), Dir("A")}));
  const Bytes d = req.DestDir;
  const BytesList collected{d + "A", d + "A/B", d + "A/B/C", d + "A/D"};
  EXPECT_EQ(st.DirList, collected);
  EXPECT_EQ(list_seen, JoinList(collected));  // the list file, while folders go
  EXPECT_FALSE(tree.Exists("prog/del_dir.txt"));
  // Three files and four folders make seven entries, with a pause of 50 ms for each.
  EXPECT_EQ(view.DelayedMs(), 7 * 50);
  EXPECT_EQ(U(view.CurrentActionLine()), "Удаляется каталог " + U(cp1251::AsciiUpper(d)) + "A");
  EXPECT_TRUE(tree.Exists("dest"));
  EXPECT_TRUE(DestEmpty());
}

// The file that stays keeps b/ non-empty, and b/ in turn keeps a/. A failure does not end the
// pass: ok.txt and both folders are still tried.
TEST_F(CleanUp, ReadOnlyFileFailsAndSoDoesEveryFolderAboveIt) {
  tree.Write("dest/a/b/ro.txt", "keep");
  tree.Write("dest/a/ok.txt", "go");
  Chmod("dest/a/b/ro.txt", kReadOnlyFile);
  Run();
  EXPECT_EQ(Log(), (Lines{File("A/B/RO.TXT", false), File("A/OK.TXT"), Dir("A/B", false),
                          Dir("A", false)}));
  EXPECT_EQ(tree.Read("dest/a/b/ro.txt"), "keep");
}

TEST_F(CleanUp, HiddenAndReadOnlyFoldersAreHandledLikeOthers) {
  tree.Write("dest/.hid/f.txt", "f");
  tree.Write("dest/.keep", "k");
  tree.Write("dest/ro/g.txt", "g");
  Chmod("dest/ro", kReadOnlyDir);
  Run();
  // Without write permission on the folder the system itself keeps its
  // entries, except for root; the folder's read-only attribute refuses its
  // removal either way.
  const bool root = ::geteuid() == 0;
  // Folders were met as .HID, then RO, so the reversed removal reports RO first; its failure does
  // not hold back .HID.
  EXPECT_EQ(Log(), (Lines{File(".HID/F.TXT"), File(".KEEP"), File("RO/G.TXT", root),
                          Dir("RO", false), Dir(".HID")}));
  EXPECT_TRUE(tree.Exists("dest/ro"));
}

TEST_F(CleanUp, LinksAreRemovedAsLinksAndWhatTheyPointAtSurvives) {
  tree.Write("outside/keep.txt", "keep");
  tree.Write("outside/sub/deep.txt", "deep");
  tree.Write("outside/ro.txt", "ro");
  tree.MakeDir("outside/empty");
  Chmod("outside/ro.txt", kReadOnlyFile);
  // This link leads to a folder with content. A walk that entered it would delete keep.txt and
  // deep.txt outside the destination.
  Link("outside", "dest/dlink");
  // An empty target is the case where removing the folder behind the link, instead of the link,
  // would succeed unnoticed.
  Link("outside/empty", "dest/elink");
  Link("outside/keep.txt", "dest/flink");
  Link("outside/ro.txt", "dest/rlink");
  Link("nowhere", "dest/dangling");
  Run();

  // A link counts as what it points at: links to folders are reported as folders, and a link to a
  // file or to nothing as a file. The read-only target does not stop RLINK from going.
  EXPECT_EQ(Log(),
            (Lines{File("DANGLING"), File("FLINK"), File("RLINK"), Dir("ELINK"), Dir("DLINK")}));
  EXPECT_TRUE(DestEmpty());
  for (const char* kept :
       {"outside/keep.txt", "outside/sub/deep.txt", "outside/ro.txt", "outside/empty"})
    EXPECT_TRUE(tree.Exists(kept)) << kept;
}

TEST_F(CleanUp, SecondCleanUpRemovesOnlyWhatItFoundItself) {
  tree.MakeDir("dest/one");
  tree.MakeDir("dest2/two");
  Run();
  tree.MakeDir("dest/again");  // made after the first clean-up

  // The view and the run state are shared by both runs, so the log is emptied here while
  // st.DirList still holds ONE from the first.
  view.ClearLog();
  req.DestDir = tree.Root() + "dest2/";
  Run();
  EXPECT_EQ(Log(), Lines{Dir("TWO")});
  // The first run's ONE is gone from the list, which shows that a run starts its collection anew.
  EXPECT_EQ(st.DirList, BytesList{req.DestDir + "TWO"});
  EXPECT_TRUE(tree.Exists("dest/again"));
}

TEST_F(CleanUp, StopDuringTheFilesEndsBothWalks) {
  for (const char* f : {"dest/f1.txt", "dest/f2.txt", "dest/f3.txt", "dest/sub/g.txt"})
    tree.Write(f, "x");
  int delays = 0;
  // Each file brings one event, so the count reaches 2 while f2.txt is handled. That file is still
  // finished and logged; f3.txt and sub/ are never reached, which leaves the folder list empty.
  view.on_events = [&] {
    if (++delays == 2) st.StopFlag = true;  // Esc during the second file
  };
  Run();
  EXPECT_EQ(Log(), (Lines{File("F1.TXT"), File("F2.TXT")}));
  EXPECT_TRUE(st.DirList.empty());
  EXPECT_TRUE(tree.Exists("dest/f3.txt"));
  EXPECT_TRUE(tree.Exists("dest/sub/g.txt"));
  EXPECT_FALSE(tree.Exists("prog/del_dir.txt"));
}

TEST_F(CleanUp, StopDuringTheFoldersStillRemovesThemAll) {
  tree.Write("dest/a/b/f.txt", "x");
  tree.MakeDir("dest/c");
  // The flag goes up at the first folder, C. The folder pass goes on regardless, so A/B and A
  // follow.
  view.on_events = [&] {
    if (U(view.CurrentActionLine()).starts_with("Удаляется каталог")) st.StopFlag = true;
  };
  Run();
  EXPECT_EQ(Log(), (Lines{File("A/B/F.TXT"), Dir("C"), Dir("A/B"), Dir("A")}));
  EXPECT_TRUE(DestEmpty());
}

TEST_F(CleanUp, NameOutsideTheCodePageIsReportedOnceAndKeepsItsFolder) {
  tree.Write("dest/sub/\xFF.txt", "x");  // not UTF-8: no Windows-1251 name
  Run();
  // The skipped file stays on disk, and that is why SUB cannot be removed. The second pass does
  // not report the file again.
  EXPECT_EQ(Log(), (Lines{"Пропущен элемент с именем вне кодовой страницы Windows-1251: " +
                              U(req.DestDir) + "SUB/?.txt",
                          Dir("SUB", false)}));
}

TEST_F(CleanUp, FolderNameWithALineBreakIsRemovedUnderItsOwnName) {
  // Read back line by line, the list would name DEST/A and a relative B.
  tree.MakeDir("dest/a\nb");
  Run();
  // One result line with the break inside it shows that removal goes by the names held in memory,
  // not by the list file.
  EXPECT_EQ(Log(), Lines{Dir("A\nB")});
  EXPECT_TRUE(DestEmpty());
}

TEST_F(CleanUp, UnwritableListRaisesAfterTheFilesAndBeforeAnyFolder) {
  tree.Write("dest/a/x.txt", "x");
  // The list file goes into the state folder, so a missing folder makes its writing fail after the
  // walk has already deleted x.txt.
  st.Dirs.state = tree.Root() + "no-such-folder/";
  EXPECT_THROW(Run(), PlatformError);
  EXPECT_EQ(Log(), Lines{File("A/X.TXT")});
  EXPECT_TRUE(tree.Exists("dest/a"));
}

}  // namespace
}  // namespace ls
