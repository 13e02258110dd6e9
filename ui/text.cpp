#include "ui/text.h"

#include "platform/cp1251.h"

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

}  // namespace ls::ui
