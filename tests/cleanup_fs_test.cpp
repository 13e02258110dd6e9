// The two file system calls the clean-up stands on, deleting a file and
// removing a folder, with the Windows rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

namespace fs = std::filesystem;

constexpr auto kReadOnlyFile =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto kReadOnlyDir =
    kReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// file.txt, ro.txt (read-only), dir/ (empty), full/x.txt, rodir/ (read-only,
// empty), .hid/ (empty), dlink -> full, flink -> ro.txt, dangling -> nothing.
void MakeEntries(const test::TempTree& t) {
  t.Write("file.txt", "f");
  t.Write("ro.txt", "r");
  t.MakeDir("dir");
  t.Write("full/x.txt", "x");
  t.MakeDir("rodir");
  t.MakeDir(".hid");
  fs::permissions(t.Path() / "ro.txt", kReadOnlyFile);
  fs::permissions(t.Path() / "rodir", kReadOnlyDir);
  fs::create_symlink(t.Path() / "full", t.Path() / "dlink");
  fs::create_symlink(t.Path() / "ro.txt", t.Path() / "flink");
  fs::create_symlink(t.Path() / "nowhere", t.Path() / "dangling");
}

TEST(CleanUpFs, DeleteAndRemoveFollowTheWindowsRules) {
  enum Op { kDelete, kRemove };
  const struct {
    Op op;
    const char* name;
    bool ok;
    const char* survivor;  // must still be there afterwards
  } cases[] = {
      {kDelete, "file.txt", true, nullptr},
      {kDelete, "FILE.TXT", true, nullptr},
      {kDelete, "ro.txt", false, "ro.txt"},
      {kDelete, "dir", false, "dir"},
      {kDelete, "missing", false, nullptr},
      {kDelete, "flink", true, "ro.txt"},  // the link, not its target
      {kDelete, "dangling", true, nullptr},
      {kDelete, "dlink", false, "dlink"},  // a folder link is a folder
      {kRemove, "dir", true, nullptr},
      {kRemove, ".hid", true, nullptr},
      {kRemove, "full", false, "full/x.txt"},  // not empty
      {kRemove, "rodir", false, "rodir"},
      {kRemove, "file.txt", false, "file.txt"},
      {kRemove, "missing", false, nullptr},
      {kRemove, "dlink", true, "full/x.txt"},  // removed as a link
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op == kDelete ? "DeleteFile " : "RemoveDirectory ") + c.name);
    test::TempTree t;
    MakeEntries(t);
    FileSystem f;
    const Bytes path = t.Root() + c.name;
    EXPECT_EQ(c.op == kDelete ? f.DeleteFile(path, t.Root()) : f.RemoveDirectory(path, t.Root()),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(f.Attributes(path), attr::kInvalid);
    }
    if (c.survivor) {
      EXPECT_TRUE(t.Exists(c.survivor));
    }
  }
}

}  // namespace
}  // namespace ls
