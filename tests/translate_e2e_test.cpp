/*
 * Runs the built batch program and demo translator as real processes and checks the files they
 * leave. RunIn starts a program in a scratch folder and sends its output to files there; the tests
 * then read those back, together with the pages. The helpers judge a page by its bytes: Latin
 * letters outside the tags mean translated text, and certain byte pairs mean text left in UTF-8.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "platform/text_lines.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::TempTree;
using test::W;
namespace fs = std::filesystem;

extern "C" char** environ;

// Runs a program in `dir`, its output going to out.txt and err.txt there;
// its exit status, or -1.
int RunIn(const fs::path& dir, const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // File actions run in the order they are added, before the program is loaded, so a relative
  // program path is looked up from dir.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // Opened without O_TRUNC, so a shorter output would leave the end of an earlier one in place.
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  // A program ended by a signal gives -1 too, so it cannot be taken for an exit status of 0 or 1.
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The text of a page outside its tags.
Bytes TextOf(BytesView page) {
  Bytes text;
  for (size_t i = 0; i < page.size();) {
    if (page[i] != '<') {
      text += page[i++];
      continue;
    }
    // An unclosed tag takes the rest of the page with it: "a<b>c<d" gives "ac".
    const size_t end = page.find('>', i);
    i = end == BytesView::npos ? page.size() : end + 1;
  }
  return text;
}

bool HasLatinLetters(BytesView text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A UTF-8 Cyrillic letter is 0xD0 or 0xD1 followed by 0x80..0xBF; Russian
// text in Windows-1251 has no such pairs.
bool LooksLikeUtf8Cyrillic(BytesView page) {
  for (size_t i = 0; i + 1 < page.size(); ++i) {
    const auto a = static_cast<unsigned char>(page[i]), b = static_cast<unsigned char>(page[i + 1]);
    if ((a == 0xD0 || a == 0xD1) && b >= 0x80 && b <= 0xBF) return true;
  }
  return false;
}

std::string LowerAscii(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7F can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(DemoTranslation, TheSampleSiteComesBackWithEnglishOnlyInItsTranslationVariants) {
  TempTree t;
  // The demo sequence names the translator relative to the folder it runs
  // in, as from the repository root.
  fs::create_directory_symlink(LINGSITE_BUILD_DIR, t.Path() / "build");
  const std::string site = LINGSITE_SOURCE_DIR "/examples/site";
  const int status =
      RunIn(t.Path(), {LINGSITE_BATCH, "--ini", (t.Path() / "none.ini").string(), "--source", site,
                       "--dest", (t.Path() / "out").string(), "--start", site + "/start.htm",
                       "--seq", LINGSITE_SOURCE_DIR "/examples/demo.seq", "--variants", "tkm",
                       "--ext", "htm,html", "--quiet"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t.Read("err.txt"), "");

  int translated = 0;
  for (const auto& e : fs::recursive_directory_iterator(t.Path() / "out")) {
    const std::string name = LowerAscii(e.path().filename().string());
    if (!e.is_regular_file() || !(name.ends_with(".htm") || name.ends_with(".html"))) continue;
    const Bytes page = t.Read(fs::relative(e.path(), t.Path()).string());
    const bool translation = name.find("_t.htm") != std::string::npos;
    translated += translation;
    // Checks both ways: a translation must hold Latin letters outside its tags, and another page
    // must hold none.
    EXPECT_EQ(HasLatinLetters(TextOf(page)), translation) << e.path();
    EXPECT_FALSE(LooksLikeUtf8Cyrillic(page)) << e.path();
  }
  // Without the count, a run that made no translation pages could still pass the loop.
  EXPECT_EQ(translated, 7);
  const Bytes start = t.Read("out/start_t.htm");
  EXPECT_NE(start.find("<title>Our city</title>"), Bytes::npos);
  EXPECT_NE(start.find(W("alt=\"Герб\"")), Bytes::npos);  // attributes stay Russian
  EXPECT_EQ(SplitLines(t.Read("out/trans.txt")).size(), 7u);
}

TEST(DemoTranslation, AFolderInsteadOfAPageOrDictionaryEndsWithOneAndAMessage) {
  TempTree t;
  t.MakeDir("folder");
  t.Write("page.htm", "page");
  const std::string demo = LINGSITE_BUILD_DIR "/lingsite-demo-translator";
  const std::string folder = (t.Path() / "folder").string();
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{demo, folder}, {demo, (t.Path() / "page.htm").string(), folder}}) {
    // The folder is the last argument in both cases: first as the page, then as the dictionary.
    EXPECT_EQ(RunIn(t.Path(), argv), 1) << argv.back();
    EXPECT_NE(t.Read("err.txt").find(folder + ": Is a directory"), Bytes::npos)
        << t.Read("err.txt");
    // Removed because RunIn does not truncate it, and the next round must find only its own
    // message.
    fs::remove(t.Path() / "err.txt");
  }
  EXPECT_EQ(t.Read("page.htm"), "page");
}

}  // namespace
}  // namespace ls
