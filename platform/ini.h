#pragma once
// The Windows profile (INI) services, one key per call: every call opens the
// file, does its work and closes it again; nothing is cached.
//
// Reading follows the Windows rules: section and key names match ignoring
// letter case; a value is the text after the first '=' with blanks trimmed
// and one pair of enclosing quotes removed, 2047 characters at most; an
// absent key, section or file gives the caller's default, a present empty
// value gives the empty string. Only the first section of a name counts,
// and in it the first key of a name. Lines without '=' and lines starting
// with ';' are no keys; keys before the first section belong to none.
//
// Writing replaces the value of the key's line in place, adds a missing key
// after the last key of its section and a missing section at the end of the
// file, and leaves every other line as it is. The new content replaces the
// file in one step (a temporary file renamed over it), so a failed write
// changes nothing; a write that would leave the text as it is does not touch
// the file at all.
#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "platform/fs.h"

namespace ls {

constexpr size_t kIniMaxValue = 2047;

class IniFile {
 public:
  IniFile(FileSystem& fs, Bytes path) : fs_(fs), path_(std::move(path)) {}

  Bytes ReadString(BytesView section, BytesView key, BytesView def) const;
  // Decimal with an optional sign, "$" or "0x" hexadecimal; anything else
  // gives the default.
  int32_t ReadInteger(BytesView section, BytesView key, int32_t def) const;
  // An integer: non-zero is true.
  bool ReadBool(BytesView section, BytesView key, bool def) const;

  // Raise the platform exception "Unable to write to <path>" when the file
  // cannot be written; the file is then unchanged.
  void WriteString(BytesView section, BytesView key, BytesView value);
  void WriteInteger(BytesView section, BytesView key, int32_t value);
  void WriteBool(BytesView section, BytesView key, bool value);

  const Bytes& Path() const { return path_; }

 private:
  FileSystem& fs_;
  Bytes path_;
};

// A stored integer as the profile reader takes it; nothing when the text is
// not a number of that form or does not fit 32 bits.
std::optional<int32_t> ParseIniInteger(BytesView text);

}  // namespace ls
