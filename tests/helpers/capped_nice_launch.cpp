// Test helper: capped_nice_launch LIMIT NICE PROGRAM [ARG]...
// Takes away the privilege to raise priority beyond what the resource limit
// LIMIT (RLIMIT_NICE: nice values down to 20 - LIMIT) allows, then starts
// PROGRAM at NICE through the launcher and exits with its code. Exits with
// 77 when the limit cannot be set here.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

bool DropNicePrivilege() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  data[0].effective &= ~(1u << CAP_SYS_NICE);
  data[0].permitted &= ~(1u << CAP_SYS_NICE);
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const rlim_t limit = std::strtoul(argv[1], nullptr, 10);
  const rlimit rl{limit, limit};
  if (::setrlimit(RLIMIT_NICE, &rl) != 0 || !DropNicePrivilege()) return 77;
  ls::ChildProcess child =
      ls::ChildProcess::Start(std::vector<std::string>(argv + 3, argv + argc), std::atoi(argv[2]));
  if (!child.Started()) return 126;
  return static_cast<int>(child.Wait().value_or(125));
}
