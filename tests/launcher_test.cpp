/*
 * Starts real child processes and checks what they received and what the user is told. The
 * recorder program appends a record of its arguments, folder, nice value and process group to a
 * file named by an environment variable, which the Launch fixture sets for the length of a test;
 * the test then reads the records back. Messages from RunExternal collect in a MemoryView.
 * Expected nice values are worked out from the rights of the account running the tests.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "helpers/record.h"
#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/file_handle.h"
#include "platform/process.h"
#include "state/memory_view.h"
#include "support/temp_tree.h"
#include "translate/launcher.h"

namespace ls {
namespace {

using test::Record;
using test::ScopedEnv;
using test::TempTree;
using test::W;

const std::string kRecorder = LINGSITE_BUILD_DIR "/arg_recorder";
const std::string kCappedNiceLaunch = LINGSITE_BUILD_DIR "/capped_nice_launch";

// Bit 23 of the effective capability set is CAP_SYS_NICE. A status file that cannot be read counts
// as no privilege.
bool HasNicePrivilege() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 23) & 1;
  return false;
}

int OurNice() { return ::getpriority(PRIO_PROCESS, 0); }

// The nice value a child asking for `nice` can have here: a higher value is
// always allowed; one below ours needs the privilege or a RLIMIT_NICE that
// reaches it.
int Reachable(int nice) {
  if (nice >= OurNice() || HasNicePrivilege()) return nice;
  rlimit rl{};
  ::getrlimit(RLIMIT_NICE, &rl);
  // A limit of 25 gives a floor of 20 - 25 = -5. Capping at 40 first stops the floor at -20 and
  // keeps an unlimited value from overflowing the int.
  const int floor = 20 - static_cast<int>(std::min<rlim_t>(rl.rlim_cur, 40));
  // A floor above our own level changes nothing, hence the inner min; the outer max keeps a modest
  // request from going lower than it asked.
  return std::max(nice, std::min(floor, OurNice()));
}

// The current folder belongs to the whole process, so it is put back even when a failed ASSERT
// leaves the test early.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// The recorder's records land in the test's own scratch folder.
class Launch : public ::testing::Test {
 protected:
  std::vector<Record> Records() const { return test::ReadRecords(record_file_); }
  const std::string& RecordFile() const { return record_file_; }
  // Runs "<recorder> <args>" afresh; the record it wrote.
  Record RunRecorder(BytesView args, uint8_t priority = 2) {
    // Records add up in the file, so old ones go first; otherwise the count of one below would
    // fail from the second call on.
    std::filesystem::remove(record_file_);
    RunExternal(view, Cat(kRecorder, " ", args), priority);
    const std::vector<Record> r = Records();
    EXPECT_EQ(r.size(), 1u) << test::U(args);
    return r.empty() ? Record{} : r.front();
  }

  TempTree t;
  MemoryView view;

 private:
  // Needs t built before it, and record_ needs this path, so the three must keep their order.
  std::string record_file_ = (t.Path() / "record").string();
  ScopedEnv record_{test::kRecordFileVar, record_file_};
};

TEST_F(Launch, ChildGetsItsArgumentsInUtf8AndNothingElseOfOurs) {
  // Opened without O_CLOEXEC, so exec would pass it on unless the launcher prevents it; other_fds
  // below must be empty.
  const FileHandle not_close_on_exec(::open("/dev/zero", O_RDONLY));
  ASSERT_TRUE(not_close_on_exec);
  const Record r = RunRecorder(Cat(R"(plain "two words" "" C:\dir\ )", W("перевод")));
  EXPECT_EQ(r.args, (std::vector<std::string>{kRecorder, "plain", "two words", "", "C:\\dir\\",
                                              "перевод"}));
  EXPECT_EQ(r.cwd, std::filesystem::current_path().string());
  EXPECT_EQ(r.stdin_target, "/dev/null");
  EXPECT_EQ(r.other_fds, "");
  EXPECT_TRUE(view.Messages().empty());
}

// A Ctrl-C in the terminal goes to its foreground process group: the child
// has a group of its own, and only while it is waited for is it named to a
// signal handler.
TEST_F(Launch, TheChildRunsInAProcessGroupOfItsOwn) {
  const Record r = RunRecorder("x");
  EXPECT_NE(r.pgid, ::getpgrp());
  EXPECT_GT(r.pgid, 0);
  EXPECT_EQ(RunningChildGroup(), 0);
}

TEST_F(Launch, PriorityChoicesMapToNiceValues) {
  const std::pair<uint8_t, int> table[] = {{0, -20}, {1, -10},  {2, 0},   {3, 19},
                                           {4, 19},  {200, 19}, {255, 19}};
  for (const auto& [priority, nice] : table) {
    EXPECT_EQ(NiceFor(priority), nice) << int(priority);
    EXPECT_EQ(RunRecorder("x", priority).nice, Reachable(nice)) << int(priority);
  }
}

// Runs the recorder at `nice` from a process that may go down only to the
// nice value 20 - limit (RLIMIT_NICE); the nice value it got, or nothing
// when the limit cannot be set here.
std::optional<int> NiceUnderLimit(const std::string& record_file, int limit, int nice) {
  std::filesystem::remove(record_file);
  // The limit applies to a helper process, so this one keeps its own.
  ChildProcess child = ChildProcess::Start(
      {kCappedNiceLaunch, std::to_string(limit), std::to_string(nice), kRecorder}, OurNice());
  EXPECT_TRUE(child.Started());
  const std::optional<uint32_t> code = child.Wait();
  if (code == 77u) return std::nullopt;
  EXPECT_EQ(code, 0u);
  const std::vector<Record> r = test::ReadRecords(record_file);
  EXPECT_EQ(r.size(), 1u);
  // 99 is outside the nice range, so a missing record fails the comparison instead of passing for
  // a skip.
  return r.empty() ? 99 : r[0].nice;
}

TEST_F(Launch, ARefusedRaiseLeavesTheChildAtOurLevel) {
  for (const int nice : {-20, -10})
    EXPECT_EQ(NiceUnderLimit(RecordFile(), 0, nice), std::max(0, OurNice())) << nice;
}

TEST_F(Launch, ARefusedRaiseGoesAsFarAsTheLimitAllows) {
  // A limit of 25 stops both requests at -5; 35 reaches down to -15, so -10 is granted in full.
  const std::tuple<int, int, int> table[] = {{25, -20, -5}, {25, -10, -5}, {35, -10, -10}};
  for (const auto& [limit, nice, expected] : table) {
    const std::optional<int> got = NiceUnderLimit(RecordFile(), limit, nice);
    if (!got) GTEST_SKIP() << "RLIMIT_NICE cannot be raised here";
    EXPECT_EQ(*got, expected) << limit << " " << nice;
  }
}

TEST_F(Launch, AStartThatFailsShowsTheSystemsErrorNumber) {
  t.Write("page.txt", "not a program");
  // 2 is ENOENT and 13 is EACCES: page.txt exists but may not be executed.
  const std::pair<Bytes, uint32_t> table[] = {
      {W("/nonexistent/перевод.exe x"), 2},
      {"no-such-program-of-lingsite --flag", 2},
      {R"("" x)", 2},
      {Cat(t.Root(), "page.txt"), 13},
  };
  for (const auto& [line, code] : table) {
    MemoryView w;
    RunExternal(w, line, 2);
    ASSERT_EQ(w.Messages().size(), 1u) << test::U(line);
    EXPECT_EQ(w.Messages()[0].kind, MsgKind::Error);
    EXPECT_EQ(w.Messages()[0].text, StartFailureText(line, code)) << test::U(line);
  }
  // The loop takes its expected text from the function under test, so one literal pins the
  // wording. Only the ASCII letters are upper-cased.
  EXPECT_EQ(
      StartFailureText(W("c:/tools/перевод.exe x"), 2),
      W("Извините, выполнение\r\n\r\nC:/TOOLS/перевод.EXE X\r\n\r\nневозможно...  (ошибка 2)"));
  EXPECT_TRUE(Records().empty());
}

TEST_F(Launch, ProgramsAreFoundOnPathButNeverInTheCurrentFolder) {
  t.MakeDir("bin");
  t.MakeDir("here");
  std::filesystem::create_symlink(kRecorder, t.Path() / "bin" / "tool");
  std::filesystem::create_symlink(kRecorder, t.Path() / "here" / "tool");
  const ScopedCwd cwd(t.Path() / "here");
  {
    // Empty PATH entries mean the current folder by POSIX convention, and that folder holds a
    // tool; the launcher must pass over them.
    const ScopedEnv path("PATH", ":" + (t.Path() / "none").string() + "::");
    RunExternal(view, "tool a", 2);
    ASSERT_EQ(view.Messages().size(), 1u);
    EXPECT_EQ(view.Messages()[0].text, StartFailureText("tool a", 2));
  }
  const ScopedEnv path("PATH", (t.Path() / "bin").string());
  EXPECT_EQ(RunRecorder("").args.size(), 1u);  // the full path works whatever PATH says
  RunExternal(view, "tool a", 2);
  // RunRecorder cleared the file, so these are its own record and the one from tool.
  ASSERT_EQ(Records().size(), 2u);
  EXPECT_EQ(Records()[1].args, (std::vector<std::string>{"tool", "a"}));
  EXPECT_EQ(view.Messages().size(), 1u);
}

TEST_F(Launch, AnExitCodeOtherThanZeroIsReportedUnsigned) {
  // A null text stands for no message. An end by signal 15 is shown as 128 + 15 = 143.
  const std::pair<const char*, const char*> table[] = {
      {"0", nullptr}, {"1", "1"}, {"200", "200"}, {"signal 15", "143"}};
  for (const auto& [exit, shown] : table) {
    const ScopedEnv how(test::kRecordExitVar, exit);
    MemoryView w;
    EXPECT_EQ(RunExternal(w, Cat(kRecorder, " Arg"), 2), shown == nullptr) << exit;
    if (!shown) {
      EXPECT_TRUE(w.Messages().empty());
      continue;
    }
    ASSERT_EQ(w.Messages().size(), 1u) << exit;
    EXPECT_EQ(w.Messages()[0].kind, MsgKind::Error);
    EXPECT_EQ(w.Messages()[0].text,
              Cat("Извините, процесс \r\n\r\n"_w, cp1251::AsciiUpper(kRecorder),
                  " ARG\r\n\r\nзакончен с ошибкой "_w, shown, "\r\n"));
  }
  // Read as a signed 32-bit number, this code would come out negative.
  EXPECT_EQ(ExitFailureText("x", 0x80000000u),
            Cat("Извините, процесс \r\n\r\nX\r\n\r\n"_w, "закончен с ошибкой 2147483648\r\n"_w));
  EXPECT_TRUE(StartFailureText("x", 0xFFFFFFFFu).ends_with("(ошибка 4294967295)"_w));
}

TEST_F(Launch, LongLinesPassWhole) {
  for (const size_t length : {size_t{255}, size_t{1000}}) {
    // The subtraction below is unsigned and would wrap around if the recorder's path and one blank
    // were longer than the line.
    ASSERT_LT(kRecorder.size() + 1, length);
    const std::string arg(length - kRecorder.size() - 1, 'x');
    const Record r = RunRecorder(arg);
    ASSERT_EQ(r.args.size(), 2u);
    EXPECT_EQ(r.args[1], arg) << length;
  }
}

}  // namespace
}  // namespace ls
