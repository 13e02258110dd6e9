/*
 * Runs WalkTree over real temporary folders and compares what its visitor receives with the
 * expected entries in their exact order. Most tests go through Walk, which gathers the paths below
 * the root; those that need an entry's kind, its folder or its name on disk pass a visitor of
 * their own. Entry paths come in upper case, while disk paths and reports keep the names as they
 * are on disk. Stopping goes through the StopFlag of the run state, which a visitor may raise in
 * the middle of a walk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "run/passes/walk.h"
#include "state/memory_view.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::TempTree;
using test::W;

// The root must end in a slash, as it is cut off by length to leave "A.OLD/X". The flag is raised
// after the entry is recorded, so stop_after = 4 yields four entries; the default is never
// reached.
BytesList Walk(RunState& st, const Bytes& root, ProgressView* report = nullptr,
               size_t stop_after = SIZE_MAX) {
  BytesList seen;
  WalkTree(
      st, root,
      [&](const WalkEntry& e) {
        seen.push_back(e.path.substr(root.size()));
        if (seen.size() == stop_after) st.StopFlag = true;
      },
      report);
  return seen;
}

TEST(WalkTree, VisitsDepthFirstWithUpperCaseNamesAndDotEntries) {
  TempTree t;
  t.Write("b.htm", "");
  t.Write("Docs/Page.htm", "");
  t.Write("a.old/x", "");
  RunState st;
  // A folder's content follows its name at once, so all of A.OLD comes before B.HTM.
  EXPECT_EQ(Walk(st, t.Root()), (BytesList{".", "..", "A.OLD", "A.OLD/.", "A.OLD/..", "A.OLD/X",
                                           "B.HTM", "DOCS", "DOCS/.", "DOCS/..", "DOCS/PAGE.HTM"}));
}

TEST(WalkTree, StopEndsEveryLevelAtItsNextTest) {
  TempTree t;
  t.Write("a/1", "");
  t.Write("a/2", "");
  t.Write("b", "");
  RunState st;
  // The fourth entry lies inside "a": neither the rest of that folder nor "b" in the root may
  // follow.
  EXPECT_EQ(Walk(st, t.Root(), nullptr, 4), (BytesList{".", "..", "A", "A/."}));
  st.StopFlag = true;
  EXPECT_TRUE(Walk(st, t.Root()).empty());
}

TEST(WalkTree, NeverFollowsFolderLinksSoLoopsEnd) {
  TempTree t;
  t.Write("d/f", "");
  // The link leads back to the root, so following it would give D/LOOP/D/LOOP and so on; it is
  // listed once, as an entry without content.
  std::filesystem::create_directory_symlink(t.Path(), t.Path() / "d" / "loop");
  RunState st;
  EXPECT_EQ(Walk(st, t.Root()), (BytesList{".", "..", "D", "D/.", "D/..", "D/F", "D/LOOP"}));
}

TEST(WalkTree, ReportsNamesWithoutAWindows1251Form) {
  TempTree t;
  t.Write("ok", "");
  t.Write("日本.htm", "");
  // A lone 0xFF byte is not valid UTF-8, so this name cannot be decoded at all; the report shows a
  // question mark in its place.
  t.Write("bad\xff", "");
  RunState st;
  MemoryView win;
  EXPECT_EQ(Walk(st, t.Root(), &win), (BytesList{".", "..", "OK"}));
  const std::string prefix =
      "Пропущен элемент с именем вне кодовой страницы Windows-1251: " + t.Path().string() + "/";
  ASSERT_EQ(win.LogLines().size(), 2u);
  EXPECT_EQ(test::U(win.LogLines()[0]), prefix + "??.htm");
  EXPECT_EQ(test::U(win.LogLines()[1]), prefix + "bad?");
}

TEST(WalkTree, EachEntryComesAsListedWithItsKindAndFolder) {
  TempTree t;
  t.Write("Docs/Page.htm", "p");
  std::filesystem::create_symlink(t.Path() / "Docs/Page.htm", t.Path() / "flink");
  std::filesystem::create_directory_symlink(t.Path() / "Docs", t.Path() / "dlink");
  std::filesystem::create_symlink(t.Path() / "nowhere", t.Path() / "broken");
  ASSERT_EQ(::mkfifo((t.Path() / "pipe").c_str(), 0644), 0);
  RunState st;
  std::map<Bytes, std::pair<Bytes, EntryKind>> seen;  // path -> disk path, kind
  WalkTree(st, t.Root(), [&](const WalkEntry& e) {
    if (e.IsDot()) return;
    seen[e.path.substr(t.Root().size())] = {e.disk_path.substr(t.Root().size()), e.Kind()};
    // The folder it was listed from holds it under its on-disk name.
    struct stat sb;
    // Looking at the link itself matters for "broken": following it would fail, as its target does
    // not exist.
    EXPECT_EQ(::fstatat(e.folder.Fd(), e.entry.native.c_str(), &sb, AT_SYMLINK_NOFOLLOW), 0);
  });
  using K = EntryKind;
  // DLINK points to Docs but has no entries below it.
  EXPECT_EQ(seen, (std::map<Bytes, std::pair<Bytes, EntryKind>>{
                      {"BROKEN", {"broken", K::kBrokenLink}},
                      {"DLINK", {"dlink", K::kFolderLink}},
                      {"DOCS", {"Docs", K::kFolder}},
                      {"DOCS/PAGE.HTM", {"Docs/Page.htm", K::kFile}},
                      {"FLINK", {"flink", K::kFileLink}},
                      {"PIPE", {"pipe", K::kSpecial}}}));
}

// Names that differ only in letter case are one name to the program: the
// first in the listing's order stands for it, every other one is reported
// once (naming both) and passed over with all that lies below it.
TEST(WalkTree, CaseTwinsAfterTheFirstArePassedOverAndReported) {
  TempTree t;
  // The pairs exist side by side only on a file system that tells letter case apart.
  for (const char* f : {"A.htm", "a.htm", "Dir/x", "dir/y", "Статья.htm", "статья.htm"})
    t.Write(f, "");
  RunState st;
  MemoryView win;
  EXPECT_EQ(Walk(st, t.Root(), &win),
            (BytesList{".", "..", "A.HTM", "DIR", "DIR/.", "DIR/..", "DIR/X", W("СТАТЬЯ.HTM")}));
  const std::string r = t.Path().string() + "/";
  EXPECT_EQ(test::U(win.LogLines()[0]),
            r + "a.htm -> отличается от " + r + "A.htm только регистром букв, не копируется");
  EXPECT_EQ(test::U(win.LogLines()[1]),
            r + "dir -> отличается от " + r + "Dir только регистром букв, не копируется");
  EXPECT_EQ(test::U(win.LogLines()[2]), r + "статья.htm -> отличается от " + r +
                                            "Статья.htm только регистром букв, не копируется");
  // The folder "dir" counts once; its file "y" is neither visited nor counted.
  EXPECT_EQ(st.FailureCount, 3u);

  // A destination being emptied has every one of them visited.
  BytesList every;
  WalkTree(
      st, t.Root(),
      [&](const WalkEntry& e) { every.push_back(e.disk_path.substr(t.Root().size())); }, nullptr,
      CaseTwins::kEvery);
  // The root gives two dot entries and six names; each of the two folders gives two dot entries
  // and one file, so 8 + 3 + 3 = 14.
  EXPECT_EQ(every.size(), 14u);  // 8 in the root, 3 in each folder
}

TEST(WalkTree, MissingFolderGivesNothing) {
  RunState st;
  // Not even the dot entries come.
  EXPECT_TRUE(Walk(st, "/nonexistent-lingsite-folder/").empty());
}

}  // namespace
}  // namespace ls
