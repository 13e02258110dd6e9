#pragma once
// The Windows profile (INI) services.
//
// Reading follows the Windows rules: section and key names match ignoring
// letter case; a value is the text after the first '=' with blanks trimmed
// and one pair of enclosing quotes removed, 2047 characters at most; an
// absent key, section or file gives the caller's default, a present empty
// value gives the empty string. Only the first section of a name counts,
// and in it the first key of a name. Lines without '=' and lines starting
// with ';' are no keys; keys before the first section belong to none. Every
// read opens the file, reads it and closes it again; nothing is cached.
//
// Writing replaces the value of the key's line in place, adds a missing key
// after the last key of its section and a missing section at the end of the
// file, and leaves every other line as it is. The new content replaces the
// file in one step (a temporary file, flushed, renamed over it), so a failed
// write changes nothing; a write that would leave the text as it is does not
// touch the file at all. IniFile does that for every key it writes; IniEdit
// gathers many keys and replaces the file once, with the same bytes.
#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "platform/fs.h"

namespace ls {

constexpr size_t kIniMaxValue = 2047;

// Where key writes go.
class IniWriter {
 public:
  virtual ~IniWriter() = default;
  virtual void WriteString(BytesView section, BytesView key, BytesView value) = 0;
  void WriteInteger(BytesView section, BytesView key, int32_t value);
  void WriteBool(BytesView section, BytesView key, bool value);
};

// One key per call, as the profile services do.
class IniFile : public IniWriter {
 public:
  IniFile(FileSystem& fs, Bytes path) : fs_(fs), path_(std::move(path)) {}

  Bytes ReadString(BytesView section, BytesView key, BytesView def) const;
  // Decimal with an optional sign, "$" or "0x" hexadecimal; anything else
  // gives the default.
  int32_t ReadInteger(BytesView section, BytesView key, int32_t def) const;
  // An integer: non-zero is true.
  bool ReadBool(BytesView section, BytesView key, bool def) const;

  // Raises the platform exception "Unable to write to <path>" when the file
  // cannot be written; the file is then unchanged.
  void WriteString(BytesView section, BytesView key, BytesView value) override;

  const Bytes& Path() const { return path_; }

 private:
  FileSystem& fs_;
  Bytes path_;
};

// Many keys in one step: the file is read once, every write changes the
// text in memory as IniFile's would change the file, and Save() replaces the
// file once. A settings save writes some 140 keys; one flush each took
// seconds.
class IniEdit : public IniWriter {
 public:
  IniEdit(FileSystem& fs, Bytes path);

  void WriteString(BytesView section, BytesView key, BytesView value) override;
  // Raises the platform exception "Unable to write to <path>" when the file
  // cannot be read or written; the file is then unchanged.
  void Save();

 private:
  FileSystem& fs_;
  Bytes path_;
  std::optional<Bytes> old_;  // nothing: no file, or unreadable (read_error_)
  int read_error_ = 0;
  Bytes text_;
};

// A stored integer as the profile reader takes it; nothing when the text is
// not a number of that form or does not fit 32 bits.
std::optional<int32_t> ParseIniInteger(BytesView text);

}  // namespace ls
