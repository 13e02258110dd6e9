#include "translate/command_line.h"

namespace ls {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program name from the start of the line; `i` ends after it.
Bytes ProgramName(BytesView line, size_t& i) {
  Bytes name;
  bool quoted = false;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else name += line[i];
  }
  return name;
}

// One argument starting at `i` (not a blank); `i` ends after it.
Bytes Argument(BytesView line, size_t& i) {
  Bytes arg;
  bool quoted = false;
  while (i < line.size() && (quoted || !IsBlank(line[i]))) {
    if (line[i] != '\\' && line[i] != '"') {
      arg += line[i++];
      continue;
    }
    size_t backslashes = 0;
    while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
    if (i == line.size() || line[i] != '"') {  // literal backslashes
      arg.append(backslashes, '\\');
      continue;
    }
    arg.append(backslashes / 2, '\\');
    if (backslashes % 2 == 1) {
      arg += '"';
    } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
      arg += '"';  // "" inside a quoted part: one quote, still quoted
      ++i;
    } else {
      quoted = !quoted;
    }
    ++i;
  }
  return arg;
}

}  // namespace

BytesList SplitCommandLine(BytesView line) {
  size_t i = 0;
  BytesList args{ProgramName(line, i)};
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return args;
    args.push_back(Argument(line, i));
  }
}

}  // namespace ls
