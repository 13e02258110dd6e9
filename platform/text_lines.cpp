/*
 * Converts between raw text and lists of lines; what JoinList writes, SplitLines reads back entry
 * for entry, empty ones included, as long as no entry holds a CR, an LF or a zero byte.
 */
#include "platform/text_lines.h"

namespace ls {

BytesList SplitLines(BytesView text) {
  text = text.substr(0, text.find('\0'));
  BytesList lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Taking the LF together with its CR keeps CR LF from yielding an extra empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

Bytes JoinList(const BytesList& lines) {
  Bytes out;
  for (const Bytes& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

Bytes MultiLineText(const BytesList& lines) {
  Bytes out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

}  // namespace ls
