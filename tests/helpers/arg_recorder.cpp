// Test helper: appends its arguments, current folder, nice value, process
// group and open descriptors to the file named by LINGSITE_RECORD, then exits with the code
// in LINGSITE_RECORD_EXIT ("N"), or ends by a signal ("signal N").
#include <dirent.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "record.h"

namespace {

std::string LinkTarget(const char* path) {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length; a failed
  // call gives an empty string.
  const ssize_t n = ::readlink(path, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Lists each descriptor above 2 as "number=target", separated by blanks, such as "3=/tmp/x
// 5=/dev/null", or gives "?" if the folder cannot be opened.
std::string OtherFds() {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir("/proc/self/fd"), ::closedir);
  if (!d) return "?";
  std::string out;
  while (const dirent* e = ::readdir(d.get())) {
    const int fd = std::atoi(e->d_name);
    // The scan itself holds a descriptor open on this folder, which must not be reported as
    // inherited.
    if (e->d_name[0] == '.' || fd <= 2 || fd == ::dirfd(d.get())) continue;
    const std::string number = std::to_string(fd);
    std::string link = "/proc/self/fd/";
    link += number;
    if (!out.empty()) out += ' ';
    out.append(number).append("=").append(LinkTarget(link.c_str()));
  }
  return out;
}

int ExitAsTold() {
  const char* how = std::getenv(ls::test::kRecordExitVar);
  if (!how) return 0;
  if (std::strncmp(how, "signal ", 7) == 0) {
    const int sig = std::atoi(how + 7);
    // An ignored signal stays ignored across exec, so the default action is restored first;
    // "signal 15" then really ends the process.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
  return std::atoi(how);
}

}  // namespace

int main(int argc, char** argv) {
  ls::test::Record r;
  r.args.assign(argv, argv + argc);
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  r.cwd = cwd ? cwd.get() : "";
  errno = 0;
  r.nice = ::getpriority(PRIO_PROCESS, 0);
  r.pgid = ::getpgrp();
  r.stdin_target = LinkTarget("/proc/self/fd/0");
  // Taken before the record file is opened below, or that descriptor would be listed too.
  r.other_fds = OtherFds();

  const char* file = std::getenv(ls::test::kRecordFileVar);
  if (!file) return std::fputs("arg_recorder: LINGSITE_RECORD is not set\n", stderr), 125;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const std::string rec = ls::test::Encode(r);
  // The whole record goes out in one appending write; a short write counts as failure.
  if (fd < 0 || ::write(fd, rec.data(), rec.size()) != static_cast<ssize_t>(rec.size()))
    return std::perror("arg_recorder"), 125;
  ::close(fd);
  // Comes last, so the record is already written even when a signal ends the process.
  return ExitAsTold();
}
