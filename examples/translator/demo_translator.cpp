// lingsite-demo-translator: the translator of the demo. A word-for-word
// Russian-to-English translator for Windows-1251 pages, small enough to
// show what a translator called from a command sequence must do:
//
//   lingsite-demo-translator PAGE [DICTIONARY]
//
// It rewrites PAGE in place, still in Windows-1251: every Russian word of
// the text that the dictionary knows is replaced by its English word; tags,
// attributes, comments and unknown words stay as they are. The dictionary
// defaults to lingsite-demo-translator.dic beside the program. It exits with
// 0 on success and with 1 and a message when it cannot read the dictionary
// or read or write the page (2 for a usage error).
//
// It is a program of its own on purpose: it uses nothing of lingsite.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

using Dictionary = std::map<std::string, std::string>;

constexpr char kName[] = "lingsite-demo-translator";

// Russian letters in Windows-1251: А–я (0xC0–0xFF), Ё (0xA8) and ё (0xB8).
bool IsRussianLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }
bool IsUpper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) || c == 0xA8;
}

char Lower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) return static_cast<char>(c + 0x20);
  return static_cast<char>(c == 0xA8 ? 0xB8 : c);
}

char Upper(unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c); }

std::string LowerWord(const std::string& w) {
  std::string out;
  for (unsigned char c : w) out += Lower(c);
  return out;
}

// The English word in the case of the Russian one: ГОРОД CITY, Город City.
std::string InCaseOf(const std::string& russian, std::string english) {
  const auto upper = [](char c) { return IsUpper(static_cast<unsigned char>(c)); };
  if (russian.empty() || !upper(russian[0])) return english;
  const bool all_upper = russian.size() > 1 && std::all_of(russian.begin(), russian.end(), upper);
  for (size_t i = 0; i < english.size() && (all_upper || i == 0); ++i)
    english[i] = Upper(static_cast<unsigned char>(english[i]));
  return english;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Closes its descriptor at the end of its scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The file's bytes; nothing, with errno set, when it cannot be read (a
// folder gives EISDIR).
std::optional<std::string> ReadWhole(const std::string& path) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::nullopt;
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n == 0) return text;
    if (n > 0) text.append(buf, static_cast<size_t>(n));
    else if (errno != EINTR) return std::nullopt;
  }
}

// Lines "russian = english"; false with a message on the first bad line.
bool ParseDictionary(const std::string& text, const std::string& path, Dictionary& dict) {
  size_t line_no = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    const std::string from = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
    const std::string to = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
    if (from.empty() || to.empty()) {
      std::fprintf(stderr, "%s: %s:%zu: expected 'russian = english'\n", kName, path.c_str(),
                   line_no);
      return false;
    }
    dict[LowerWord(from)] = to;
  }
  return true;
}

// Copies markup from text[i] ('<') to its end: a comment to "-->", a tag to
// the '>' outside quoted attribute values.
size_t SkipMarkup(const std::string& text, size_t i) {
  if (text.compare(i, 4, "<!--") == 0) {
    const size_t end = text.find("-->", i + 4);
    return end == std::string::npos ? text.size() : end + 3;
  }
  char quote = 0;
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) quote = c == quote ? 0 : quote;
    else if (c == '"' || c == '\'') quote = c;
    else if (c == '>') return i + 1;
  }
  return text.size();
}

std::string Translate(const std::string& page, const Dictionary& dict) {
  std::string out;
  out.reserve(page.size());
  for (size_t i = 0; i < page.size();) {
    if (page[i] == '<') {
      const size_t end = SkipMarkup(page, i);
      out.append(page, i, end - i);
      i = end;
      continue;
    }
    if (!IsRussianLetter(static_cast<unsigned char>(page[i]))) {
      out += page[i++];
      continue;
    }
    size_t end = i;
    while (end < page.size() && IsRussianLetter(static_cast<unsigned char>(page[end]))) ++end;
    const std::string word = page.substr(i, end - i);
    const auto found = dict.find(LowerWord(word));
    out += found == dict.end() ? word : InCaseOf(word, found->second);
    i = end;
  }
  return out;
}

// Writes beside the page and renames over it, so that a failed write never
// leaves half a page behind.
bool WriteInPlace(const std::string& path, const std::string& text) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    ::unlink(tmp.c_str());
    errno = error;
  }
  return ok;
}

std::string DefaultDictionary() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  return exe.substr(0, exe.rfind('/') + 1) + kName + ".dic";
}

int Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "%s: cannot %s %s: %s\n", kName, what, path.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: %s PAGE [DICTIONARY]\n", kName);
    return 2;
  }
  const std::string page_path = argv[1];
  const std::string dict_path = argc == 3 ? argv[2] : DefaultDictionary();
  Dictionary dict;
  errno = 0;
  const auto dict_text = ReadWhole(dict_path);
  if (!dict_text) return Fail("read the dictionary", dict_path);
  if (!ParseDictionary(*dict_text, dict_path, dict)) return 1;
  errno = 0;
  const auto page = ReadWhole(page_path);
  if (!page) return Fail("read", page_path);
  if (!WriteInPlace(page_path, Translate(*page, dict))) return Fail("write", page_path);
  return 0;
}
