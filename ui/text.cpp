#include "ui/text.h"

#include "platform/cp1251.h"
#include "platform/text_lines.h"

namespace ls::ui {

QString FromCp(BytesView bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char c : bytes) out += QChar(static_cast<char16_t>(cp1251::ToUnicode(c)));
  return out;
}

Bytes ToCp(const QString& text) {
  Bytes out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) {
    const auto c = cp1251::FromUnicode(ch.unicode());
    out += c ? static_cast<char>(*c) : '?';
  }
  return out;
}

QString EditorTextFromFile(BytesView data) {
  data = data.substr(0, data.find('\0'));
  QString out;
  for (const Bytes& line : SplitLines(data)) {
    out += FromCp(line);
    out += '\n';
  }
  const bool final_break = !data.empty() && (data.back() == '\n' || data.back() == '\r');
  if (!final_break) out.chop(1);
  return out;
}

Bytes FileTextFromEditor(const QString& text) {
  QString crlf = text;
  crlf.replace('\n', QStringLiteral("\r\n"));
  return ToCp(crlf);
}

}  // namespace ls::ui
