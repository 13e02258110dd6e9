#pragma once
// Every string the core handles is a Windows-1251 byte string; only the
// platform layer ever sees UTF-8 (names on disk, command-line arguments).
#include <string>
#include <string_view>
#include <vector>

namespace ls {

using Bytes = std::string;
using BytesView = std::string_view;
using BytesList = std::vector<Bytes>;

// Joins byte strings, string views and literals into one byte string.
template <typename... Parts>
Bytes Cat(const Parts&... parts) {
  Bytes out;
  out.reserve((BytesView(parts).size() + ... + 0));
  (out.append(BytesView(parts)), ...);
  return out;
}

}  // namespace ls
