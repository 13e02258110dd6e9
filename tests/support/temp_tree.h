#pragma once
// A scratch folder per test, removed afterwards, with helpers that write and
// read files by their on-disk (UTF-8) paths.
#include <filesystem>
#include <string>

#include "platform/bytes.h"

namespace ls::test {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The folder as the program writes it: Windows-1251, trailing separator.
  Bytes Root() const;
  const std::filesystem::path& Path() const { return root_; }
  // rel is UTF-8 and relative to the root; folders are created as needed.
  void Write(const std::string& rel, BytesView content) const;
  void MakeDir(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  Bytes Read(const std::string& rel) const;

 private:
  std::filesystem::path root_;
};

// UTF-8 literal to Windows-1251 bytes (for texts built at run time in tests).
Bytes W(std::string_view utf8);
// Windows-1251 bytes to UTF-8, for readable failure messages.
std::string U(BytesView cp1251);

}  // namespace ls::test
