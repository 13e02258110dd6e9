#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/cp1251.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/name_cache.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::TempTree;
using test::W;

TEST(FileSystem, ResolvesEveryComponentIgnoringCase) {
  TempTree t;
  t.Write("Docs/Page.htm", "x");
  t.Write("Статьи/Обзор.htm", "y");
  FileSystem fs;
  EXPECT_EQ(fs.ReadFile(t.Root() + "DOCS/PAGE.HTM"), "x");
  EXPECT_EQ(fs.ReadFile(t.Root() + "docs/page.htm"), "x");
  EXPECT_EQ(fs.ReadFile(t.Root() + W("СТАТЬИ/ОБЗОР.HTM")), "y");
  EXPECT_EQ(fs.Native(t.Root() + "DOCS/NEW/FILE"), t.Path().string() + "/Docs/NEW/FILE");
}

TEST(FileSystem, ExactNameWinsThenFirstInByteOrder) {
  TempTree t;
  t.Write("page.htm", "lower");
  t.Write("PAGE.htm", "mixed");
  FileSystem fs;
  EXPECT_EQ(fs.ReadFile(t.Root() + "page.htm"), "lower");
  EXPECT_EQ(fs.ReadFile(t.Root() + "PAGE.htm"), "mixed");
  EXPECT_EQ(fs.ReadFile(t.Root() + "Page.HTM"), "mixed");  // "PAGE.htm" < "page.htm"
}

TEST(FileSystem, ATypedNameFindsItsFileButNeverGuessesBetweenCaseTwins) {
  TempTree t;
  t.Write("site/Docs/start.htm", "");
  t.Write("site/twins/page.htm", "");
  t.Write("site/twins/PAGE.htm", "");
  const std::string root = t.Path().string();
  struct Case {
    const char* typed;
    std::optional<std::string> found;  // relative to the root
    bool ambiguous;
  };
  const Case cases[] = {
      {"site/Docs/start.htm", "site/Docs/start.htm", false},
      {"SITE/docs/Start.HTM", "site/Docs/start.htm", false},
      {"site/twins/page.htm", "site/twins/page.htm", false},  // spelled exactly
      {"site/twins/Page.htm", std::nullopt, true},
      {"site/Twins/missing.htm", std::nullopt, false},
  };
  FileSystem fs;
  for (const Case& c : cases) {
    bool ambiguous = true;
    const auto found = fs.FindExisting(t.Root() + c.typed, &ambiguous);
    EXPECT_EQ(found, c.found ? std::optional(root + "/" + *c.found) : std::nullopt) << c.typed;
    EXPECT_EQ(ambiguous, c.ambiguous) << c.typed;
  }
}

TEST(FileSystem, SeesChangesMadeBehindItsBack) {
  TempTree t;
  t.MakeDir("d");
  FileSystem fs;
  EXPECT_FALSE(fs.FileExists(t.Root() + "D/NEW.TXT"));
  t.Write("d/New.txt", "n");
  // A listing cached before the change must not hide the new entry; a test
  // cannot wait for the clock to tick, so drop the cache as a run does.
  fs.ForgetNames();
  EXPECT_TRUE(fs.FileExists(t.Root() + "D/NEW.TXT"));
}

// Listings past the budget are dropped and read again: the answers stay
// the same, case twins and the program's own changes included.
TEST(NameCache, DroppedListingsAreReadAgainWithTheSameAnswers) {
  TempTree t;
  t.Write("a/one.htm", "");
  t.Write("a/Twin.htm", "");
  t.Write("a/twin.htm", "");
  t.Write("b/two.htm", "");
  t.Write("b/three.htm", "");
  const std::string a = t.Path().string() + "/a", b = t.Path().string() + "/b";
  NameCache names(/*budget=*/3);
  bool ambiguous = false;
  EXPECT_EQ(names.Find(a, "ONE.HTM"), "one.htm");
  t.Write("a/made/page.htm", "");  // another program's file in the folder "made"
  names.Made(a, "made");           // ... which the cache takes as the program's own, empty
  EXPECT_EQ(names.Find(a + "/made", "PAGE.HTM"), std::nullopt);
  for (int round = 0; round < 2; ++round) {  // the second time after the others were dropped
    EXPECT_EQ(names.Find(b, "Two.htm"), "two.htm");
    EXPECT_EQ(names.Find(a, "TWIN.HTM"), "Twin.htm");  // the first in byte order
    EXPECT_EQ(names.Find(a, "twin.htm"), "twin.htm");  // the exact name
    EXPECT_EQ(names.Find(a, "TWIN.htm", &ambiguous), std::nullopt);
    EXPECT_TRUE(ambiguous);
    EXPECT_EQ(names.Find(b, "THREE.HTM"), "three.htm");
  }
  std::filesystem::remove(t.Path() / "a/Twin.htm");
  names.Removed(a, "Twin.htm");
  EXPECT_EQ(names.Find(a, "TWIN.HTM", &ambiguous), "twin.htm");
  EXPECT_FALSE(ambiguous);
  // Once dropped, the folder made is read from the disk as it stands.
  EXPECT_EQ(names.Find(b, "TWO.HTM"), "two.htm");
  EXPECT_EQ(names.Find(a + "/made", "PAGE.HTM"), "page.htm");
}

TEST(FileSystem, CreatesWithTheCaseGivenAndFindsItAgain) {
  TempTree t;
  FileSystem fs;
  ASSERT_TRUE(fs.CreateFolders(t.Root() + "OUT/DOCS/"));
  fs.WriteFile(t.Root() + "out/docs/page.htm", "p");
  EXPECT_EQ(t.Read("OUT/DOCS/page.htm"), "p");
  ASSERT_TRUE(fs.CreateFolders(t.Root() + "out/Docs/Sub"));  // existing parts keep their case
  EXPECT_TRUE(t.Exists("OUT/DOCS/Sub"));
}

TEST(FileSystem, ListsDotEntriesFirstThenByFoldedName) {
  TempTree t;
  for (const char* n : {"b.txt", "A.txt", "a.TXT", "Я.htm", "а.htm", "c"}) t.Write(n, "");
  t.MakeDir("Sub");
  FileSystem fs;
  std::vector<DirEntry> list;
  ASSERT_TRUE(fs.List(t.Root(), list));
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e.native);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.txt", "a.TXT", "b.txt", "c", "Sub",
                                             "а.htm", "Я.htm"}));
  EXPECT_TRUE(list[0].attributes & attr::kDirectory);
  EXPECT_TRUE(list[6].attributes & attr::kDirectory);
  EXPECT_FALSE(list[2].attributes & attr::kDirectory);
}

TEST(FileSystem, AttributesFollowTheWindowsRules) {
  TempTree t;
  t.Write("ro.txt", "r");
  t.Write("dir/f", "");
  t.Write(".hidden", "");
  ::chmod((t.Path() / "ro.txt").c_str(), 0444);
  std::filesystem::create_directory_symlink(t.Path() / "dir", t.Path() / "dirlink");
  std::filesystem::create_symlink(t.Path() / "ro.txt", t.Path() / "filelink");
  FileSystem fs;
  EXPECT_EQ(fs.Attributes(t.Root() + "RO.TXT"), attr::kArchive | attr::kReadOnly);
  EXPECT_EQ(fs.Attributes(t.Root() + "DIR"), attr::kDirectory);
  EXPECT_EQ(fs.Attributes(t.Root() + "DIRLINK"), attr::kDirectory | attr::kReparsePoint);
  EXPECT_EQ(fs.Attributes(t.Root() + "FILELINK"), attr::kArchive | attr::kReadOnly);
  EXPECT_TRUE(fs.Attributes(t.Root() + ".HIDDEN") & attr::kHidden);
  EXPECT_EQ(fs.Attributes(t.Root() + "MISSING"), attr::kInvalid);
}

TEST(FileSystem, ReadOnlyFilesRefuseOverwriteAndDeletion) {
  TempTree t;
  t.Write("ro.txt", "keep");
  ::chmod((t.Path() / "ro.txt").c_str(), 0444);
  FileSystem fs;
  EXPECT_FALSE(fs.Create(t.Root() + "RO.TXT"));
  EXPECT_FALSE(fs.DeleteFile(t.Root() + "RO.TXT", t.Root()));
  EXPECT_THROW(fs.WriteFile(t.Root() + "RO.TXT", "x"), PlatformError);
  EXPECT_EQ(t.Read("ro.txt"), "keep");
}

TEST(FileSystem, CopyBytesCopiesEverythingAndWholeFileErrorsNameThePath) {
  TempTree t;
  Bytes big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  t.Write("src.bin", big);
  t.Write("empty", "");
  FileSystem fs;
  for (const char* name : {"SRC.BIN", "EMPTY"}) {
    FileHandle in = fs.OpenRead(t.Root() + name);
    WriteResult out = fs.Create(t.Root() + name + ".copy");
    EXPECT_TRUE(CopyBytes(in, out.file)) << name;
  }
  EXPECT_EQ(t.Read("SRC.BIN.copy"), big);
  EXPECT_EQ(t.Read("EMPTY.copy"), "");
  try {
    fs.ReadFile(t.Root() + "MISSING");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + t.Root() + "MISSING");
    EXPECT_EQ(e.ErrorNumber(), ENOENT);
  }
  try {
    fs.WriteFile(t.Root() + "NO/SUCH/DIR/x", "x");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + t.Root() + "NO/SUCH/DIR/x");
    EXPECT_EQ(e.ErrorNumber(), ENOENT);
  }
}

// Only regular files are read: a device would feed a read without end, and
// a file past the limit is refused rather than filling the memory.
TEST(FileSystem, ReadsRegularFilesOnlyAndUpToTheLimit) {
  TempTree t;
  std::filesystem::create_symlink("/dev/zero", t.Path() / "zero");
  t.Write("big", "");
  std::filesystem::resize_file(t.Path() / "big", kWholeFileLimit + 1);
  FileSystem fs;
  EXPECT_FALSE(fs.FileExists(t.Root() + "ZERO"));
  EXPECT_FALSE(fs.OpenRead(t.Root() + "ZERO"));
  try {
    fs.ReadFile(t.Root() + "ZERO");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Why(), Refusal::kNotRegular);
    EXPECT_EQ(e.WithCause(), "Cannot open file " + t.Root() + "ZERO: not a regular file");
  }
  try {
    fs.ReadFile(t.Root() + "BIG");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Why(), Refusal::kTooLarge);
    EXPECT_EQ(e.WithCause(), "Cannot read file " + t.Root() + "BIG: larger than 16 MiB");
  }
  EXPECT_EQ(fs.ReadFile(t.Root() + "BIG", SIZE_MAX).size(), kWholeFileLimit + 1);
}

// The kernel lets this file be opened but not read from its start.
TEST(FileSystem, ReadFileTellsAFailedReadFromAFailedOpen) {
  FileSystem fs;
  try {
    fs.ReadFile("/proc/self/mem");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read file /proc/self/mem");
    EXPECT_EQ(e.WithCause(), "Cannot read file /proc/self/mem: Input/output error (errno 5)");
  }
}

TEST(FileSystem, CanonicalSeesThroughLinksAndMissingTails) {
  TempTree t;
  t.MakeDir("site/sub");
  std::filesystem::create_directory_symlink(t.Path() / "site", t.Path() / "alias");
  FileSystem fs;
  const std::string site = std::filesystem::canonical(t.Path() / "site").string() + "/";
  EXPECT_EQ(fs.Canonical(t.Root() + "ALIAS/"), site);
  EXPECT_EQ(fs.Canonical(t.Root() + "Site/SUB/../"), site);
  EXPECT_EQ(fs.Canonical(t.Root() + "site/new/deeper/"), site + "new/deeper/");
  // A ".." after a missing folder undoes that folder, as the folders made
  // for the path would; what it leads to is resolved again.
  EXPECT_EQ(fs.Canonical(t.Root() + "other/new/../../ALIAS/"), site);
}

// Folders are compared by what they are: the same folder by another name, a
// folder inside the other, one still to be made inside the other.
TEST(FileSystem, FoldersOverlapByIdentity) {
  TempTree t;
  t.MakeDir("site/sub");
  t.MakeDir("other");
  std::filesystem::create_directory_symlink(t.Path() / "site", t.Path() / "alias");
  FileSystem fs;
  const Bytes r = t.Root();
  EXPECT_TRUE(fs.FoldersOverlap(r + "site/", r + "alias/"));
  EXPECT_TRUE(fs.FoldersOverlap(r + "site/", r + "alias/sub/"));
  EXPECT_TRUE(fs.FoldersOverlap(r + "site/sub/", r + "ALIAS/"));
  EXPECT_TRUE(fs.FoldersOverlap(r + "site/", r + "other/new/../../site/"));
  EXPECT_TRUE(fs.FoldersOverlap(r + "site/", r + "alias/new/deeper/"));
  EXPECT_FALSE(fs.FoldersOverlap(r + "site/", r + "other/"));
  EXPECT_FALSE(fs.FoldersOverlap(r + "site/", r + "other/new/"));
  EXPECT_FALSE(fs.FoldersOverlap(r + "site/", r + "sitex/"));
}

// A name the user gives must not be matched by guessing between entries
// that differ only in letter case; an exact one decides.
TEST(FileSystem, AmbiguousPartNamesTheFirstNameThatFitsSeveralEntries) {
  TempTree t;
  t.MakeDir("Out/a");
  t.MakeDir("out/a");
  t.MakeDir("only/b");
  FileSystem fs;
  const Bytes r = t.Root();
  EXPECT_EQ(fs.AmbiguousPart(r + "OUT/a/"), r + "OUT");
  EXPECT_EQ(fs.AmbiguousPart(r + "x/../OUT/"), r + "x/../OUT");
  EXPECT_EQ(fs.AmbiguousPart(r + "Out/a/"), std::nullopt);
  EXPECT_EQ(fs.AmbiguousPart(r + "out/A/"), std::nullopt);
  EXPECT_EQ(fs.AmbiguousPart(r + "ONLY/B/new/"), std::nullopt);
  // Pinned to the user's spelling, the lower-cased field resolves to it.
  fs.Pin(r + "out/", r + "Out/");
  EXPECT_EQ(fs.Native(r + "out/a"), t.Path().string() + "/Out/a");
}

}  // namespace
}  // namespace ls
