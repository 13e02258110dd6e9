#pragma once
// Runs a program of the build as a child, without a shell, and collects
// what it printed and how it ended.
#include <functional>
#include <string>
#include <vector>

namespace ls::test {

struct ChildResult {
  int exit_code = -1;  // 128 + signal when a signal ended it
  std::string out, err;
  bool timed_out = false;  // killed by the guard
};

struct ChildOptions {
  // A guard, not a measurement: a child still running this long after its
  // start is killed (with its process group when it has one of its own), so
  // that a run that would hang fails the test instead.
  int timeout_seconds = 120;
  // Starts the child in a process group of its own (its pid), as a shell
  // starts a job, so that a test can signal that group as a terminal would.
  bool own_group = false;
};

// on_stdout_line, when given, sees every line of standard output as it
// comes, with the child's pid, so that a test can react to progress.
ChildResult RunChild(
    const std::vector<std::string>& argv,
    const std::function<void(const std::string& line, int pid)>& on_stdout_line = {},
    const ChildOptions& options = {});

}  // namespace ls::test
