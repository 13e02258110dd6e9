#include <gtest/gtest.h>
#include <sys/stat.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "helpers/record.h"
#include "platform/bytes.h"
#include "support/child_process.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::RunChild;
using test::ScopedEnv;
using test::TempTree;

// A small site and the arguments of a run over it; the settings file is a
// path that does not exist, so every run starts from the defaults.
struct BatchRun {
  TempTree t;
  BatchRun() {
    t.Write("src/start.htm", "<a href=\"docs/page.htm\">x</a>");
    t.Write("src/Docs/Page.htm", "page");
    t.Write("seq.seq", "rem nothing to run\r\n");
  }
  std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
    const std::string r = t.Path().string();
    std::vector<std::string> a = {LINGSITE_BATCH,       "--ini",  r + "/none.ini", "--source",
                                  r + "/src",           "--dest", r + "/dst",      "--start",
                                  r + "/src/start.htm", "--seq",  r + "/seq.seq",  "--quiet"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
};

TEST(Batch, HelpVersionAndUsageErrors) {
  const auto help = RunChild({LINGSITE_BATCH, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: lingsite-batch"), std::string::npos);
  EXPECT_EQ(RunChild({LINGSITE_BATCH, "--version"}).exit_code, 0);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{LINGSITE_BATCH, "--bogus"},
                                              {LINGSITE_BATCH, "--variants", "tx"},
                                              {LINGSITE_BATCH, "--source"},
                                              {LINGSITE_BATCH, "stray"},
                                              {LINGSITE_BATCH, "--dest", "\xff\xfe"}}) {
    const auto r = RunChild(bad);
    EXPECT_EQ(r.exit_code, 2) << bad[1];
    EXPECT_NE(r.err.find("Try 'lingsite-batch --help'"), std::string::npos) << bad[1];
  }
}

TEST(Batch, ARunPrintsItsLogInUtf8AndEndsWithZero) {
  BatchRun b;
  auto args = b.Args();
  args.pop_back();  // not quiet
  const auto r = RunChild(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("=== Копирование файлов из каталога "), std::string::npos);
  EXPECT_NE(r.out.find("/src/DOCS/PAGE.HTM -> "), std::string::npos);
  EXPECT_TRUE(b.t.Exists("dst/DOCS/page.htm"));
  EXPECT_TRUE(b.t.Exists("dst/replace.txt"));
  EXPECT_EQ(r.err, "");  // not a terminal: no progress line
}

// The log is kept out of memory; the log file still holds every line the
// run printed, also past the part it keeps in memory.
TEST(Batch, TheLogFileHoldsTheLogAsPrinted) {
  BatchRun b;
  for (int i = 0; i < 700; ++i) b.t.Write("src/many/file" + std::to_string(i) + ".txt", "");
  auto args = b.Args({"--variants", "km"});  // no stage 3: the log file holds all of it
  args.erase(std::find(args.begin(), args.end(), "--quiet"));
  const auto r = RunChild(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string logged = test::U(b.t.Read("dst/LogFile.txt"));
  for (size_t k; (k = logged.find('\r')) != std::string::npos;) logged.erase(k, 1);
  EXPECT_GT(logged.size(), size_t{1} << 16);
  EXPECT_EQ(logged, r.out);
}

TEST(Batch, ARefusedRunPrintsItsWarningAndEndsWithOne) {
  BatchRun b;
  auto args = b.Args({"--source", b.t.Path().string() + "/missing"});
  const auto r = RunChild(args);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.rfind("Warning: Извините, каталог \n\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\n\nне существует или недоступен.\n\nВыберите нужный каталог !\n"),
            std::string::npos);
}

TEST(Batch, WithoutCleanTheQuestionIsAnsweredNo) {
  BatchRun b;
  b.t.Write("dst/keep.txt", "k");
  const auto r = RunChild(b.Args());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err.rfind("Confirm: Целевой каталог \n\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("-> No\n"), std::string::npos);
  EXPECT_TRUE(b.t.Exists("dst/keep.txt"));
}

TEST(Batch, AnErrorEndsTheRunWithThree) {
  BatchRun b;
  b.t.Write("dst/start.htm", "old");
  ::chmod((b.t.Path() / "dst/start.htm").c_str(), 0444);
  const auto r = RunChild(b.Args());
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("Error: Cannot create file "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": Permission denied (errno 13)\n"), std::string::npos) << r.err;
}

TEST(Batch, ARunThatLoggedFailuresEndsWithFourAndSaysHowMany) {
  BatchRun b;
  std::filesystem::create_symlink(b.t.Path() / "nowhere", b.t.Path() / "src/broken.htm");
  const auto r = RunChild(b.Args());
  EXPECT_EQ(r.exit_code, 4) << r.err;
  EXPECT_EQ(r.err, "Completed with 1 logged failure (see the action log).\n");
  EXPECT_TRUE(b.t.Exists("dst/DOCS/page_t.htm"));  // the run went on to its end
}

TEST(Batch, OptionsPickVariantsAndExtensions) {
  BatchRun b;
  b.t.Write("src/news.html", "");
  const auto r = RunChild(b.Args({"--variants", "none", "--ext", "htm,HTML"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(b.t.Read("dst/hyper.txt"), "htm\r\nHTML\r\n");
  EXPECT_FALSE(b.t.Exists("dst/trans.txt"));  // no translation variant, no stage 3
}

TEST(Batch, WebNamesFromTheOptionOrTheSettingsFile) {
  BatchRun b;
  const auto on = RunChild(b.Args({"--web-names", "--variants", "k"}));
  EXPECT_EQ(on.exit_code, 0) << on.err;
  EXPECT_TRUE(b.t.Exists("dst/Docs/Page.htm"));
  EXPECT_EQ(b.t.Read("dst/start_k.htm"), "<a href=\"Docs/Page_k.htm\">x</a>");
  EXPECT_EQ(b.t.Read("dst/start.htm"), "<a href=\"Docs/Page.htm\">x</a>");
  EXPECT_EQ(b.t.Read("dst/links.txt"), "");

  b.t.Write("on.ini", "[Regims]\r\nWebNames=1\r\n");
  auto args = b.Args({"--no-web-names", "--variants", "k", "--clean"});
  args[2] = b.t.Path().string() + "/on.ini";
  const auto off = RunChild(args);
  EXPECT_EQ(off.exit_code, 0) << off.err;
  EXPECT_TRUE(b.t.Exists("dst/DOCS/page.htm"));
  EXPECT_EQ(b.t.Read("dst/start_k.htm"), "<a href=\"docs/PAGE_k.HTM\">x</a>");
  EXPECT_FALSE(b.t.Exists("dst/links.txt"));
}

// Without web names a run writes what it always wrote, but for the mends:
// page names only as whole names and not in links to other sites, and
// KOI8-R pages that say what the Windows-1251 text said. The expected files
// are the earlier program's output with those changes.
TEST(Batch, WithoutWebNamesTheOutputIsAsBeforeButForTheMends) {
  TempTree t;
  const std::string data = LINGSITE_SOURCE_DIR "/tests/data/faithful";
  const auto r =
      RunChild({LINGSITE_BATCH, "--ini", data + "/lingsite.ini", "--source", data + "/site",
                "--dest", t.Path().string() + "/dst", "--start", data + "/site/start.htm", "--seq",
                data + "/empty.seq", "--variants", "tkm", "--no-web-names", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::set<std::string> expected, written;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data + "/expected"))
    if (e.is_regular_file())
      expected.insert(std::filesystem::relative(e.path(), data + "/expected").string());
  for (const auto& e : std::filesystem::recursive_directory_iterator(t.Path() / "dst"))
    if (e.is_regular_file()) written.insert(std::filesystem::relative(e.path(), t.Path() / "dst"));
  written.erase("LogFile.txt");  // these two name the folders of the run
  written.erase("trans.txt");
  EXPECT_EQ(written, expected);
  for (const std::string& rel : expected) {
    std::ifstream want(data + "/expected/" + rel, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(want)), {});
    EXPECT_EQ(t.Read("dst/" + rel), bytes) << rel;
  }
}

// Into a pipe the log goes in blocks; still, what goes to standard error
// and what a translator prints come after the log lines before them.
TEST(Batch, BufferedLogKeepsItsPlaceBeforeMessagesAndChildren) {
  BatchRun b;
  b.t.Write("seq.seq", "/bin/echo child \"%t\"\r\nno-such-translator\r\n");
  auto args = b.Args({"--variants", "t"});
  args.erase(std::find(args.begin(), args.end(), "--quiet"));
  args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
  const auto r = RunChild(args);
  EXPECT_EQ(r.exit_code, 4) << r.out;  // the missing translator, once a page
  size_t at = r.out.find("=== Копирование файлов из каталога ");
  for (const char* page : {"/DOCS/PAGE_t.HTM", "/START_t.HTM"})
    for (const char* next : {"Переводится файл ", page, "child ", "Error: "}) {
      const size_t found = r.out.find(next, at + 1);
      ASSERT_NE(found, std::string::npos) << next << " after " << at << ":\n" << r.out;
      at = found;
    }
}

// Every file below a folder, by relative path, with its bytes.
std::map<std::string, Bytes> TreeOf(const std::filesystem::path& root) {
  std::map<std::string, Bytes> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[std::filesystem::relative(e.path(), root).string()] =
          Bytes(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

// Two threads (stage 1 copying files, stage 2 writing pages) write
// what one thread writes: the same tree, the same run lists and log, the
// same output and failure count, on the sample site (with the demo
// translator) and on a site of many pages of many sizes with a variant that
// cannot be written, with web names (links gathered as the pages are
// written, the link pass, its report) and without.
TEST(Batch, TwoWorkersWriteWhatOneWrites) {
  TempTree t;
  for (int i = 0; i < 60; ++i) {
    Bytes page = test::W("<p>Страница ") + std::to_string(i) + "</p>\r\n";
    const size_t size = size_t{200} << (i % 12);  // 200 bytes to 400 KB
    for (int k = 0; page.size() < size; ++k)
      page += Cat("<a href=\"../", k % 2 ? "a" : "b", "/page", std::to_string((i + k) % 60),
                  ".htm\">", test::W("ссылка"), "</a> ", test::W("Москва и Россия. "));
    t.Write(Cat(i % 2 ? "gen/a/" : "gen/b/", "Page", std::to_string(i), ".htm"), page);
  }
  t.Write("gen/start.htm", "<a href=\"a/page1.htm\">x</a>");
  t.Write("gen.ini", test::W("[UserReplace]\r\nRepCount=1\r\nSrc_1=Москва\r\nDstTrn_1=Moscow\r\n"));
  t.Write("gen.seq", "rem nothing to translate\r\n");
  const std::string r = t.Path().string();
  const struct Site {
    std::string source, ini, seq, web_names;
    int exit_code;
  } sites[] = {{std::string(LINGSITE_SOURCE_DIR) + "/examples/site",
                std::string(LINGSITE_SOURCE_DIR) + "/examples/lingsite.ini",
                std::string(LINGSITE_BUILD_DIR) + "/demo/demo.seq", "--web-names", 0},
               {r + "/gen", r + "/gen.ini", r + "/gen.seq", "--no-web-names", 4},
               {r + "/gen", r + "/gen.ini", r + "/gen.seq", "--web-names", 4}};
  for (const Site& site : sites) {
    SCOPED_TRACE(site.source + " " + site.web_names);
    std::map<std::string, Bytes> trees[2];
    std::string outs[2], errs[2];
    for (const int jobs : {1, 2}) {
      std::filesystem::remove_all(t.Path() / "out");
      if (site.exit_code) {  // a read-only variant: one logged failure
        t.Write("out/a/page7_k.htm", "old");
        ::chmod((t.Path() / "out/a/page7_k.htm").c_str(), 0444);
      }
      const auto run =
          RunChild({LINGSITE_BATCH, "--ini", site.ini, "--source", site.source, "--dest",
                    r + "/out", "--start", site.source + "/start.htm", "--seq", site.seq,
                    site.web_names, "--jobs", std::to_string(jobs)});
      ASSERT_EQ(run.exit_code, site.exit_code) << jobs << ": " << run.err;
      trees[jobs - 1] = TreeOf(t.Path() / "out");
      outs[jobs - 1] = run.out;
      errs[jobs - 1] = run.err;
    }
    EXPECT_GT(trees[0].size(), 10u);
    EXPECT_EQ(trees[0].count("trans.txt"), 1u);
    EXPECT_EQ(trees[0].count("links.txt"), site.web_names == "--web-names" ? 1u : 0u);
    EXPECT_TRUE(trees[0] == trees[1]);
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_EQ(errs[0], errs[1]);
  }
}

// A large file whose copy fails on a worker (here: larger than the
// process may write) ends the run at its turn, as with one thread: the
// files before it are logged, nothing after it, and the error is the same.
TEST(Batch, ACopyThatFailsOnAWorkerEndsTheRunAtItsTurn) {
  BatchRun b;
  for (int i = 0; i < 8; ++i) {
    const size_t size = i == 5 ? 300 * 1024 : (i % 2 ? 100 * 1024 : 100);
    b.t.Write(Cat("src/f", std::to_string(i), ".htm"), Bytes(size, 'x'));
  }
  // Small files queue up behind the failing one without waking a worker.
  for (int i = 0; i < 200; ++i) b.t.Write(Cat("src/f", std::to_string(i), ".txt"), "text");
  std::string outs[2], errs[2];
  for (const int jobs : {1, 2}) {
    std::filesystem::remove_all(b.t.Path() / "dst");
    auto args = b.Args({"--jobs", std::to_string(jobs)});
    args.erase(std::find(args.begin(), args.end(), "--quiet"));
    // Writes beyond 200 KB fail with EFBIG instead of ending the process.
    args.insert(args.begin(),
                {"/bin/bash", "-c", "trap '' XFSZ; ulimit -f 200; exec \"$0\" \"$@\""});
    const auto r = RunChild(args);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("Error: Unable to write to "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("F4.HTM -> "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("F5.HTM -> "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("F6.HTM -> "), std::string::npos) << r.out;
    // What the walk created after the failing file is whole, not empty.
    for (int i = 0; i < 200; ++i) {
      for (const char* ext : {".htm", ".txt"}) {
        const std::string name = Cat("f", std::to_string(i), ext);
        if (name != "f5.htm" && b.t.Exists("dst/" + name) && b.t.Exists("src/" + name)) {
          EXPECT_EQ(b.t.Read("dst/" + name), b.t.Read("src/" + name)) << name;
        }
      }
    }
    outs[jobs - 1] = r.out;
    errs[jobs - 1] = r.err;
  }
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_EQ(errs[0], errs[1]);
}

TEST(Batch, CtrlCStopsTheRunAsEscDoes) {
  BatchRun b;
  for (int i = 0; i < 50; ++i) b.t.Write("src/f" + std::to_string(i) + ".txt", "");
  auto args = b.Args({"--pace"});
  args.erase(std::find(args.begin(), args.end(), "--quiet"));
  bool sent = false;
  const auto r = RunChild(args, [&](const std::string& line, int pid) {
    if (!sent && line.find(" -> ") != std::string::npos) {
      ::kill(pid, SIGINT);  // after the first copy, with 50 to go at 50 ms each
      sent = true;
    }
  });
  EXPECT_EQ(r.exit_code, 130) << r.err;
  EXPECT_NE(r.err.find("Stopped on request."), std::string::npos);
  EXPECT_TRUE(b.t.Exists("dst/replace.txt"));
  EXPECT_FALSE(b.t.Exists("dst/hyper.txt"));
}

// Ctrl-C in a terminal goes to the foreground process group. The translator
// has a group of its own: it finishes its page, and the run stops before the
// next one, as with Esc in the window.
TEST(Batch, CtrlCInTheTerminalLetsTheRunningTranslatorFinish) {
  BatchRun b;
  const std::string gate = (b.t.Path() / "gate").string();
  const std::string done = (b.t.Path() / "done.txt").string();
  b.t.Write("seq.seq", LINGSITE_BUILD_DIR "/gate_translator \"%t\"\r\n");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(gate.size(), sizeof addr.sun_path);
  std::copy(gate.begin(), gate.end(), addr.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  const ScopedEnv gate_env("LINGSITE_GATE", gate), done_env("LINGSITE_GATE_DONE", done);

  auto args = b.Args();
  args.erase(std::find(args.begin(), args.end(), "--quiet"));
  int translator_group = 0, batch_group = 0;
  test::ChildOptions options;
  options.own_group = true;  // a job, as a shell starts it
  options.timeout_seconds = 30;
  const auto r = RunChild(
      args,
      [&](const std::string& line, int pid) {
        if (translator_group || line.find("Переводится файл") == std::string::npos) return;
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1) return;
        const int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        char buf[32] = {};
        p = {s, POLLIN, 0};
        if (::poll(&p, 1, 30000) == 1 && ::read(s, buf, sizeof buf - 1) > 0)
          translator_group = std::atoi(buf);
        batch_group = ::getpgid(pid);
        ::kill(-batch_group, SIGINT);  // the terminal's Ctrl-C
        ::write(s, "g", 1);
        ::close(s);
      },
      options);
  ::close(listener);
  ASSERT_FALSE(r.timed_out) << r.err;
  EXPECT_EQ(r.exit_code, 130) << r.err;
  EXPECT_GT(translator_group, 0);
  EXPECT_NE(translator_group, batch_group);
  // The first page's command ran to its end; the second page never started.
  std::ifstream in(done);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
  EXPECT_NE(r.err.find("Stopped on request."), std::string::npos);
  EXPECT_EQ(r.err.find("Error:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ls
