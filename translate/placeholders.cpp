/*
 * Fills in the percent placeholders of a command line. ExpandPlaceholders derives the parts of the
 * page's path once, then sends the line through ReplaceString for each placeholder, every pass
 * working on the result of the one before. AppendLiteral escapes the inserted values so that the
 * later argument splitting gives them back unchanged.
 */
#include "translate/placeholders.h"

#include <array>

#include "state/paths.h"
#include "translate/command_line.h"

namespace ls {
namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// The folder part without its trailing separator: "/web/news" for
// "/web/news/page_t.htm", empty for a file in the root folder.
Bytes FolderWithoutSeparator(BytesView path) {
  const BytesView folder = FolderOf(path);
  // The check for empty keeps size() - 1 from wrapping round to a huge length.
  return Bytes(folder.substr(0, folder.empty() ? 0 : folder.size() - 1));
}

}  // namespace

Bytes TrimControls(BytesView line) {
  size_t begin = 0, end = line.size();
  while (begin < end && IsControl(line[begin])) ++begin;
  while (end > begin && IsControl(line[end - 1])) --end;
  return Bytes(line.substr(begin, end - begin));
}

// The search runs over `line` while the result grows in `out`, so an inserted value is not
// searched in this pass. The placeholder must not be empty, or `from` would stop advancing.
Bytes ReplaceString(BytesView line, BytesView placeholder, BytesView value) {
  Bytes out;
  size_t from = 0;
  for (size_t at; (at = line.find(placeholder, from)) != BytesView::npos;
       from = at + placeholder.size()) {
    out.append(line.substr(from, at - from));
    AppendLiteral(out, value, line.substr(at + placeholder.size()));
  }
  out.append(line.substr(from));
  return TrimControls(out);
}

Bytes NameBeforeFirstDot(BytesView path) {
  const BytesView name = FileNameOf(path).substr(0, 255);
  // Without a dot find gives npos and the whole name stays: "page.tar.gz" gives "page", ".htm"
  // gives an empty name.
  return Bytes(name.substr(0, name.find('.')));
}

Bytes ExpandPlaceholders(BytesView line, const PlaceholderValues& v) {
  const Bytes name(FileNameOf(v.file));
  const Bytes stem = NameBeforeFirstDot(v.file);
  const Bytes folder = FolderWithoutSeparator(v.file);
  const Bytes ext(ExtensionOf(v.file));
  // The table holds pointers, so the strings above must live until the loop ends.
  const std::array<std::pair<char, const Bytes*>, 8> values{{{'t', &v.file},
                                                             {'f', &name},
                                                             {'n', &stem},
                                                             {'p', &folder},
                                                             {'e', &ext},
                                                             {'o', &v.current_dir},
                                                             {'w', &v.windows_dir},
                                                             {'s', &v.system_dir}}};
  Bytes out(line);
  for (const auto& [letter, value] : values) {
    const char lower[] = {'%', letter};
    const char upper[] = {'%', static_cast<char>(letter - 'a' + 'A')};
    out = ReplaceString(out, BytesView(lower, 2), *value);
    out = ReplaceString(out, BytesView(upper, 2), *value);
  }
  return out;
}

}  // namespace ls
