#pragma once
// One child process: started without a shell at a chosen nice value, waited
// for, and never left behind as a zombie.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ls {

class ChildProcess {
 public:
  // Starts argv[0] with argv (UTF-8) as its arguments. A name without a '/'
  // is looked up on PATH (empty PATH entries do not mean the current folder);
  // a name with one is taken relative to the current folder. The child gets
  // our environment and current folder, /dev/null as standard input, our
  // standard output and error, and no other descriptor. It runs at `nice`, or
  // at the nearest value the system lets it have when that is a raise it
  // refuses, in a process group of its own: a Ctrl-C in the terminal reaches
  // this program alone, which lets the command finish and stops after it.
  static ChildProcess Start(const std::vector<std::string>& argv, int nice);

  ChildProcess(ChildProcess&& o) noexcept;
  ChildProcess& operator=(ChildProcess&& o) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Waits for a child that was started and not yet waited for.
  ~ChildProcess();

  bool Started() const { return pid_ > 0; }
  // The system's error number when the start failed (2: no such program).
  int StartError() const { return error_; }

  // Blocks until the child has ended. Its exit code, or 128 plus the number
  // of the signal that ended it; nothing when the wait itself failed.
  std::optional<uint32_t> Wait();

 private:
  ChildProcess(pid_t pid, int error) : pid_(pid), error_(error) {}

  pid_t pid_ = -1;
  int error_ = 0;
  bool waited_ = false;
};

// The process group of the child being waited for, 0 when there is none.
// Safe in a signal handler: one that ends the program at once ends this
// group with it.
pid_t RunningChildGroup();

}  // namespace ls
