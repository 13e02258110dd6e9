#include "platform/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/error.h"
#include "platform/file_handle.h"
#include "platform/file_mode.h"
#include "platform/temp_file.h"

namespace ls {
namespace {

// The blanks the profile reader trims around names and values.
constexpr BytesView kBlanks = " \t\v";

BytesView Trim(BytesView s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == BytesView::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(BytesView a, BytesView b) {
  return a.size() == b.size() && cp1251::Upper(a) == cp1251::Upper(b);
}

// One line of the file: its text and the line break after it (CR LF, a lone
// CR or a lone LF; none on an unterminated last line).
struct Line {
  BytesView text;
  BytesView eol;
};

std::vector<Line> SplitRaw(BytesView text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    size_t next = end;
    if (next < text.size()) next += text.substr(next, 2) == "\r\n" ? 2 : 1;
    lines.push_back({text.substr(start, end - start), text.substr(end, next - end)});
    start = next;
  }
  return lines;
}

enum class Kind { Other, Header, Key };

struct Entry {
  Kind kind = Kind::Other;
  BytesView name;   // section or key name, trimmed
  BytesView value;  // the raw text after the first '=' of a key line
};

Entry Classify(BytesView line) {
  const BytesView s = line.substr(std::min(line.find_first_not_of(kBlanks), line.size()));
  if (!s.empty() && s[0] == '[') {
    const BytesView inner = s.substr(1);
    return {Kind::Header, Trim(inner.substr(0, inner.find(']'))), {}};
  }
  const size_t eq = s.find('=');
  if (s.empty() || s[0] == ';' || eq == BytesView::npos) return {};
  return {Kind::Key, Trim(s.substr(0, eq)), s.substr(eq + 1)};
}

// Where a key is, or where it would go.
struct Place {
  std::optional<size_t> section;  // the header line of the first such section
  std::optional<size_t> key;      // the first line of the key in it
  size_t last_entry = 0;          // its last key line, or its header
};

Place Locate(const std::vector<Line>& lines, BytesView section, BytesView key) {
  Place p;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Entry e = Classify(lines[i].text);
    if (e.kind == Kind::Header) {
      if (p.section) break;  // the section ended; later ones of the name do not count
      if (SameName(e.name, section)) p.section = p.last_entry = i;
    } else if (p.section && e.kind == Kind::Key) {
      p.last_entry = i;
      if (!p.key && SameName(e.name, key)) p.key = i;
    }
  }
  return p;
}

// A value as the reader returns it: up to a zero byte, blanks trimmed, one
// pair of enclosing quotes removed, 2047 characters at most.
Bytes Unquote(BytesView raw) {
  BytesView v = Trim(raw.substr(0, raw.find('\0')));
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    v = v.substr(1, v.size() - 2);
  return Bytes(v.substr(0, kIniMaxValue));
}

std::optional<Bytes> FindValue(BytesView text, BytesView section, BytesView key) {
  const std::vector<Line> lines = SplitRaw(text);
  const Place p = Locate(lines, Trim(section), Trim(key));
  if (!p.key) return std::nullopt;
  return Unquote(Classify(lines[*p.key].text).value);
}

// A new line at index at; the line before it is ended first.
void InsertLine(std::vector<Line>& lines, size_t at, BytesView text) {
  if (at > 0 && lines[at - 1].eol.empty()) lines[at - 1].eol = "\r\n";
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{text, "\r\n"});
}

Bytes Join(const std::vector<Line>& lines) {
  Bytes out;
  for (const Line& l : lines) out.append(l.text).append(l.eol);
  return out;
}

// The text of the file with the key set to value.
Bytes StoreValue(BytesView text, BytesView section, BytesView key, BytesView value) {
  std::vector<Line> lines = SplitRaw(text);
  const Place p = Locate(lines, section, key);
  Bytes line;  // the new or rewritten line; the views point into it
  if (p.key) {
    line = Cat(Classify(lines[*p.key].text).name, "=", value);
    lines[*p.key].text = line;
  } else if (p.section) {
    line = Cat(key, "=", value);
    InsertLine(lines, p.last_entry + 1, line);
  } else {
    line = Cat("[", section, "]\r\n", key, "=", value);
    InsertLine(lines, lines.size(), line);
  }
  return Join(lines);
}

// The whole file, or nothing when it does not exist or cannot be read
// (errno tells why). A file the program will not read as settings (a FIFO,
// a device, one past the size limit) raises the platform exception: taking
// the defaults instead would hide the mistake.
std::optional<Bytes> ReadWhole(FileSystem& fs, BytesView path) {
  ReadableFile f = fs.OpenReadable(path);
  if (f.refusal != Refusal::kNone) throw PlatformError::CannotOpen(path, f.error, f.refusal);
  if (!f) return std::nullopt;
  std::optional<Bytes> data = f.file.ReadToEnd(kWholeFileLimit);
  if (!data && errno == EFBIG) throw PlatformError::CannotRead(path, EFBIG, Refusal::kTooLarge);
  return data;
}

// The file a write replaces: a link is followed, so that it stays a link.
std::string WriteTarget(const std::string& native) {
  std::unique_ptr<char, void (*)(void*)> real(::realpath(native.c_str(), nullptr), ::free);
  return real ? std::string(real.get()) : native;
}

std::string FolderOfNative(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces the file's content in one step. Read-only files and folders are
// refused for every user, as the Windows attribute is. 0, or the system's
// error number.
int ReplaceContent(FileSystem& fs, BytesView path, BytesView content) {
  if (path.empty()) return ENOENT;
  const std::string target = WriteTarget(fs.Native(path));
  struct stat dir, old;
  if (::stat(FolderOfNative(target).c_str(), &dir) != 0) return errno;
  if (NoWriteBits(dir.st_mode)) return EACCES;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return EISDIR;
  if (exists && (!S_ISREG(old.st_mode) || NoWriteBits(old.st_mode))) return EACCES;
  if (exists && ::access(target.c_str(), W_OK) != 0) return errno;
  TempFile tmp(target);
  return tmp.Replace(target, content, exists ? &old : nullptr);
}

// A value is one line: whatever follows a line break could not be read back
// and would turn into lines (and keys) of its own.
BytesView OneLine(BytesView value) {
  return value.substr(0, value.find_first_of(BytesView("\r\n\0", 3)));
}

// The value of one or more digits of the base, or nothing beyond limit.
std::optional<uint64_t> Digits(BytesView text, int base, uint64_t limit) {
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (const char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (v > limit) return std::nullopt;
  }
  return v;
}

}  // namespace

std::optional<int32_t> ParseIniInteger(BytesView text) {
  const auto hex = [](BytesView digits) -> std::optional<int32_t> {
    // 32 bits as they stand: $FFFFFFFF is -1.
    const auto v = Digits(digits, 16, 0xFFFFFFFFull);
    if (!v) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(*v));
  };
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return hex(text.substr(2));
  if (!text.empty() && text[0] == '$') return hex(text.substr(1));
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || negative)) text.remove_prefix(1);
  const auto v = Digits(text, 10, negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(negative ? 0 - *v : *v));
}

Bytes IniFile::ReadString(BytesView section, BytesView key, BytesView def) const {
  if (const auto text = ReadWhole(fs_, path_))
    if (auto v = FindValue(*text, section, key)) return std::move(*v);
  // Windows drops trailing spaces of the default as well.
  return Bytes(def.substr(0, def.find_last_not_of(' ') + 1));
}

int32_t IniFile::ReadInteger(BytesView section, BytesView key, int32_t def) const {
  return ParseIniInteger(ReadString(section, key, "")).value_or(def);
}

bool IniFile::ReadBool(BytesView section, BytesView key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniWriter::WriteInteger(BytesView section, BytesView key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniWriter::WriteBool(BytesView section, BytesView key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteString(BytesView section, BytesView key, BytesView value) {
  IniEdit edit(fs_, path_);
  edit.WriteString(section, key, value);
  edit.Save();
}

IniEdit::IniEdit(FileSystem& fs, Bytes path) : fs_(fs), path_(std::move(path)) {
  old_ = ReadWhole(fs_, path_);
  read_error_ = errno;
  text_ = old_.value_or(Bytes());
}

void IniEdit::WriteString(BytesView section, BytesView key, BytesView value) {
  text_ = StoreValue(text_, Trim(section), Trim(key), OneLine(value));
}

void IniEdit::Save() {
  if (!old_ && fs_.Attributes(path_) != attr::kInvalid)
    throw PlatformError::UnableToWrite(path_, read_error_);  // there, but its lines cannot be kept
  if (old_ && *old_ == text_) return;  // every key holds its value already: nothing to write
  if (const int error = ReplaceContent(fs_, path_, text_))
    throw PlatformError::UnableToWrite(path_, error);
  old_ = text_;
}

}  // namespace ls
