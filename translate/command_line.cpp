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

size_t TrailingBackslashes(BytesView text) {
  const size_t last = text.find_last_not_of('\\');
  return last == BytesView::npos ? text.size() : text.size() - 1 - last;
}

// The first character after the leading backslashes; 0 when there is none.
char AfterBackslashes(BytesView text) {
  const size_t first = text.find_first_not_of('\\');
  return first == BytesView::npos ? 0 : text[first];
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

void AppendLiteral(Bytes& line, BytesView value, BytesView rest) {
  size_t end = 0;
  ProgramName(line, end);
  if (end == line.size()) {
    line.append(value);
    return;
  }
  // The backslashes ending the line were literal before a placeholder.
  if (AfterBackslashes(Cat(value, rest)) == '"') line.append(TrailingBackslashes(line), '\\');
  size_t run = 0;  // backslashes of the value just appended
  for (const char c : value) {
    if (c == '\\') {
      ++run;
      line += c;
      continue;
    }
    if (c == '"') line.append(run + 1, '\\');  // the run doubled, the quote escaped
    run = 0;
    line += c;
  }
  if (AfterBackslashes(rest) == '"') line.append(run, '\\');
}

}  // namespace ls
