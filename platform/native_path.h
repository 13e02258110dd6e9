#pragma once
// On-disk (UTF-8) path helpers and the component loop over program paths,
// shared by the parts of the file system layer.
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/bytes.h"

namespace ls::native_path {

// folder + '/' + name (no second separator after "/").
inline std::string Join(const std::string& folder, const std::string& name) {
  if (name.empty()) return folder;
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder and the last name of a path.
inline std::pair<std::string, std::string> Split(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const auto k = s.rfind('/');
  if (k == std::string::npos) return {".", s};
  return {k == 0 ? "/" : s.substr(0, k), s.substr(k + 1)};
}

// The folder above an absolute path without links; "/" for "/".
inline std::string Parent(const std::string& p) { return Split(p).first; }

// The path with its links resolved; empty when it does not exist.
inline std::string Real(const std::string& p) {
  std::unique_ptr<char, void (*)(void*)> real(::realpath(p.c_str(), nullptr), ::free);
  return real ? std::string(real.get()) : std::string();
}

inline std::string Current() {
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  return cwd ? std::string(cwd.get()) : std::string(".");
}

// Calls fn with every non-empty component of a program path ('/'
// separated) and where it ends in the path.
template <typename Fn>
void ForEachComponent(BytesView path, Fn fn) {
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == BytesView::npos) j = path.size();
    if (j > i) fn(path.substr(i, j - i), j);
    i = j + 1;
  }
}

}  // namespace ls::native_path
