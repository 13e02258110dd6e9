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
};

// on_stdout_line, when given, sees every line of standard output as it
// comes, with the child's pid, so that a test can react to progress.
ChildResult RunChild(
    const std::vector<std::string>& argv,
    const std::function<void(const std::string& line, int pid)>& on_stdout_line = {});

}  // namespace ls::test
