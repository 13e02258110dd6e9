// Test helper: a translator that waits to be let go. It connects to the
// Unix socket named by LINGSITE_GATE and sends its process group, waits for
// one byte back, then appends its first argument and a line break to the
// file named by LINGSITE_GATE_DONE and exits 0. A test can act while the
// command is known to be running.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* gate = std::getenv("LINGSITE_GATE");
  const char* done = std::getenv("LINGSITE_GATE_DONE");
  if (!gate || !done || argc < 2) return std::fputs("gate_translator: not set up\n", stderr), 125;
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, gate, sizeof addr.sun_path - 1);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return std::perror("gate_translator: connect"), 125;
  const std::string group = std::to_string(::getpgrp()) + "\n";
  char go;
  if (::write(s, group.data(), group.size()) != static_cast<ssize_t>(group.size()) ||
      ::read(s, &go, 1) != 1)
    return std::perror("gate_translator"), 125;
  const int fd = ::open(done, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const std::string line = std::string(argv[1]) + "\n";
  if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    return std::perror("gate_translator: done"), 125;
  return 0;
}
