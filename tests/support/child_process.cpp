/*
 * Starts a program with posix_spawn, reads its two output pipes together and reports its output
 * and how it ended. RunChild makes the pipes and the child, Drain polls both pipes against one
 * deadline, and RunChild then kills the child if that deadline passed and reaps it. The parent
 * must close its own write ends before draining, or the pipes would never report their end.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

extern char** environ;

namespace ls::test {
namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (::pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void CloseWrite() {
    ::close(fd[1]);
    // Marks the end as closed, so that the destructor does not close a descriptor number that may
    // by then belong to another file.
    fd[1] = -1;
  }
};

// Reads both pipes until both are closed, handing stdout lines on; false
// when the deadline passed first.
bool Drain(Pipe& out, Pipe& err, ChildResult& r, int pid,
           const std::function<void(const std::string&, int)>& on_line,
           std::chrono::steady_clock::time_point deadline) {
  pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
  std::string pending;
  int open = 2;
  char buf[4096];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (ready <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        // poll skips a negative descriptor, so a finished pipe no longer wakes the loop while the
        // other is still read.
        fds[k].fd = -1;
        --open;
        continue;
      }
      (k == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      if (k != 0 || !on_line) continue;
      pending.append(buf, static_cast<size_t>(n));
      // With "ab\ncd" read, "ab" is handed on and "cd" waits in pending for the rest of its line.
      for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
        on_line(pending.substr(0, nl), pid);
    }
  }
  return true;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::function<void(const std::string&, int)>& on_stdout_line,
                     const ChildOptions& options) {
  Pipe out, err;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err.fd[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (options.own_group) {
    // Group 0 means a group numbered like the child's own pid, which is why the kill below can use
    // -pid.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  }
  pid_t pid;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  const int rc = ::posix_spawn(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  out.CloseWrite();
  err.CloseWrite();
  ChildResult r;
  if (!Drain(out, err, r, pid, on_stdout_line, deadline)) {
    r.timed_out = true;
    ::kill(options.own_group ? -pid : pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace ls::test
