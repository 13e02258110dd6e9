#include "platform/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/file_handle.h"

extern char** environ;

namespace ls {
namespace {

// The child being waited for, for a signal handler; a process group id
// fits the type.
volatile std::sig_atomic_t g_running_group = 0;

// What the C library's exec functions search when PATH is not set.
constexpr char kDefaultPath[] = "/bin:/usr/bin";
constexpr int kMaxFdFallback = 1 << 16;

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file a program name stands for; 0, or the error number of a start
// that cannot find it.
int FindProgram(const std::string& name, std::string& path) {
  if (name.empty()) return ENOENT;
  if (name.find('/') != std::string::npos) {
    path = name;  // exec itself reports what is wrong with it
    return 0;
  }
  const char* env = std::getenv("PATH");
  const std::string dirs = env ? env : kDefaultPath;
  int error = ENOENT;
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start) {  // an empty entry would mean the current folder
      std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (IsExecutableFile(candidate)) {
        path = std::move(candidate);
        return 0;
      }
      if (::access(candidate.c_str(), F_OK) == 0) error = EACCES;
    }
    start = end + 1;
  }
  return error;
}

// Everything the child needs, prepared before the fork: between the fork
// and the exec only async-signal-safe calls are allowed.
struct ChildPlan {
  const char* path;
  char* const* argv;
  int devnull;
  int report;  // write end of the start report pipe (close-on-exec)
  int nice;
  int our_nice;
  int max_fd;
};

[[noreturn]] void ReportAndExit(int report) {
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// A raise the system refuses (no privilege) leaves the child at the nearest
// level it allows, never failing the start.
void SetNice(int nice, int our_nice) {
  if (::setpriority(PRIO_PROCESS, 0, nice) == 0) return;
  for (int n = nice + 1; n < our_nice; ++n)
    if (::setpriority(PRIO_PROCESS, 0, n) == 0) return;
}

void CloseOthersOnExec(int max_fd) {
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = 3; fd < max_fd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void RunChild(const ChildPlan& p) {
  // First of all: out of the terminal's foreground group before a Ctrl-C
  // meant for this program can reach it.
  ::setpgid(0, 0);
  if (::dup2(p.devnull, STDIN_FILENO) < 0) ReportAndExit(p.report);
  if (p.devnull == STDIN_FILENO) ::fcntl(STDIN_FILENO, F_SETFD, 0);
  SetNice(p.nice, p.our_nice);
  CloseOthersOnExec(p.max_fd);
  ::execve(p.path, p.argv, environ);
  ReportAndExit(p.report);
}

int OurNice() {
  errno = 0;
  const int n = ::getpriority(PRIO_PROCESS, 0);
  return errno == 0 ? n : 0;
}

int MaxFd() {
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return kMaxFdFallback;
  return static_cast<int>(std::min<rlim_t>(rl.rlim_cur, kMaxFdFallback));
}

pid_t WaitFor(pid_t pid, int& status) {
  pid_t r;
  do r = ::waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

pid_t RunningChildGroup() { return g_running_group; }

ChildProcess ChildProcess::Start(const std::vector<std::string>& argv, int nice) {
  std::string path;
  if (argv.empty()) return {-1, ENOENT};
  if (const int error = FindProgram(argv[0], path)) return {-1, error};
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  FileHandle devnull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!devnull) return {-1, errno};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, errno};
  FileHandle report_read(fds[0]), report_write(fds[1]);
  const ChildPlan plan{
      path.c_str(), args.data(), devnull.Fd(), report_write.Fd(), std::clamp(nice, -20, 19),
      OurNice(),    MaxFd()};

  // What this program printed comes before what the child prints to the
  // same places, however the streams are buffered.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return {-1, errno};
  if (pid == 0) RunChild(plan);
  ::setpgid(pid, pid);  // from this side too, whichever comes first
  report_write.Close();
  // The pipe closes at a successful exec; otherwise it carries the error.
  int error = 0;
  if (report_read.ReadFull(&error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
    int status = 0;
    WaitFor(pid, status);
    return {-1, error};
  }
  g_running_group = pid;
  return {pid, 0};
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)), error_(o.error_), waited_(o.waited_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
  if (this != &o) {
    if (Started() && !waited_) Wait();
    pid_ = std::exchange(o.pid_, -1);
    error_ = o.error_;
    waited_ = o.waited_;
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (Started() && !waited_) Wait();
}

std::optional<uint32_t> ChildProcess::Wait() {
  if (!Started() || waited_) return std::nullopt;
  waited_ = true;
  int status = 0;
  const pid_t r = WaitFor(pid_, status);
  g_running_group = 0;
  if (r < 0) return std::nullopt;
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return static_cast<uint32_t>(WEXITSTATUS(status));
}

}  // namespace ls
