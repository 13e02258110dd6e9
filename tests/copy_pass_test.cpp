#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "platform/cp1251.h"
#include "platform/error.h"
#include "run/copy_pass.h"
#include "run/walk.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

using test::RunFixture;
using test::W;

void Stage1(RunFixture& f, CopyPassState& pass) {
  pass.extensions = {"htm", "html"};
  WalkTree(
      f.st, f.st.SourceDir, [&](const WalkEntry& e) { CopyPass(f.st, f.win, pass, e); }, &f.win);
}

TEST(CopyPass, CopiesTheTreeWithUpperFoldersAndLowerFiles) {
  RunFixture f;
  f.tree.Write("src/Docs/Page.htm", "page");
  f.tree.Write("src/News/Index.HTM", "news");
  f.tree.Write("src/Docs/index.htm", "docs");
  f.tree.Write("src/Статьи/Обзор.htm", "obzor");
  f.tree.Write("src/.hidden", "h");
  f.tree.Write("src/README", "");
  f.tree.Write("src/notes.", "n");
  f.tree.Write("src/dir./inner.txt", "i");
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
  EXPECT_EQ(f.st.Markup[0].trn, "INDEX_t.HTM");
  EXPECT_EQ(f.st.Markup[1].koi, "PAGE_k.HTM");
  EXPECT_EQ(f.st.Markup[3].mac, W("ОБЗОР_m.HTM"));
}

TEST(CopyPass, LogsAndShowsEachCopy) {
  RunFixture f;
  f.tree.Write("src/Docs/Page.htm", "");
  CopyPassState pass;
  Stage1(f, pass);
  const std::string src = test::U(f.st.SourceDir), dst = test::U(f.st.DestDir);
  EXPECT_EQ(f.Log(), (std::vector<std::string>{src + "DOCS/PAGE.HTM -> " + dst + "DOCS/PAGE.HTM",
                                               src + "START.HTM -> " + dst + "START.HTM"}));
  EXPECT_EQ(f.win.CurrentActionLine(), W("Файл ") + cp1251::Upper(f.st.SourceDir) + "START.HTM" +
                                           W(" копируется в файл ") + cp1251::Upper(f.st.DestDir) +
                                           "START.HTM");
  EXPECT_EQ(f.win.DelayedMs(), 2 * 50);
}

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
  std::filesystem::create_directory_symlink(f.tree.Path() / "src", f.tree.Path() / "src/loop");
  CopyPassState pass;
  Stage1(f, pass);
  EXPECT_FALSE(f.tree.Exists("dst/LINK"));
  EXPECT_FALSE(f.tree.Exists("dst/LOOP"));
  const auto log = f.Log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      test::U(f.st.SourceDir) + "LINK -> ссылка на каталог, не копируется"),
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
  std::filesystem::create_symlink("/dev/null", src / "null.htm");
  std::filesystem::create_directory_symlink(f.tree.Path() / "elsewhere", src / "dlink");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (src / "sock").string();
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  CopyPassState pass;
  Stage1(f, pass);
  ::close(sock);

  EXPECT_EQ(f.tree.Read("dst/flink.htm"), "r");  // a link to a file is read through
  EXPECT_EQ(f.tree.Read("dst/real.htm"), "r");
  for (const char* gone : {"dst/broken.htm", "dst/null.htm", "dst/DLINK", "dst/sock"})
    EXPECT_FALSE(f.tree.Exists(gone)) << gone;
  const std::string s = test::U(f.st.SourceDir);
  const auto log = f.Log();
  for (const std::string& line : {s + "BROKEN.HTM -> ссылка никуда не ведёт, не копируется",
                                  s + "DLINK -> ссылка на каталог, не копируется",
                                  s + "NULL.HTM -> не обычный файл (канал, сокет или устройство), "
                                      "не копируется",
                                  s + "SOCK -> не обычный файл (канал, сокет или устройство), "
                                      "не копируется"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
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
  EXPECT_EQ(f.tree.Read("dst/a.htm"), "old");
}

TEST(CopyPass, NamesBeyondTheTableAreCountedNotStored) {
  RunFixture f;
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
