#pragma once
// What arg_recorder appends to its record file at every start, and how the
// tests steer it and read the records back.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ls::test {

constexpr char kRecordFileVar[] = "LINGSITE_RECORD";       // file to append to
constexpr char kRecordExitVar[] = "LINGSITE_RECORD_EXIT";  // "N", or "signal N"

struct Record {
  std::string cwd;
  int nice = 0;
  int pgid = 0;                   // its process group
  std::string stdin_target;       // what descriptor 0 is open on
  std::string other_fds;          // descriptors above 2 that were open, blank-separated
  std::vector<std::string> args;  // from argv[0] on
};

// Fields end in a unit separator, records in a record separator: neither
// can occur in a command line.
inline std::string Encode(const Record& r) {
  std::string out;
  for (const std::string* f : {&r.cwd, &r.stdin_target, &r.other_fds}) out.append(*f) += '\x1f';
  out.append(std::to_string(r.nice)) += '\x1f';
  out.append(std::to_string(r.pgid)) += '\x1f';
  for (const std::string& a : r.args) out.append(a) += '\x1f';
  return out += '\x1e';
}

inline std::vector<std::string> SplitAt(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t k; (k = s.find(sep, start)) != std::string::npos; start = k + 1)
    parts.push_back(s.substr(start, k - start));
  return parts;
}

// Every record in the file, oldest first; none when it does not exist.
inline std::vector<Record> ReadRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<Record> records;
  for (const std::string& block : SplitAt(text, '\x1e')) {
    const std::vector<std::string> f = SplitAt(block, '\x1f');
    if (f.size() < 5) continue;
    records.push_back({f[0],
                       std::atoi(f[3].c_str()),
                       std::atoi(f[4].c_str()),
                       f[1],
                       f[2],
                       {f.begin() + 5, f.end()}});
  }
  return records;
}

// Sets an environment variable for one scope, restoring the old value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace ls::test
