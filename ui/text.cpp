/*
 * Converts between the widgets' Unicode strings and Windows-1251 bytes, and between a file's line
 * breaks and an editor's. Conversion to bytes is all or nothing: one character without a code
 * stops it, and the throwing form then searches the text again to name that character.
 */
#include "ui/text.h"

#include <QList>

#include "platform/cp1251.h"
#include "platform/text_lines.h"

namespace ls::ui {
namespace {

// The first character of the text that Windows-1251 lacks; empty when there
// is none.
QString FirstUnspellable(const QString& text) {
  for (const char32_t cp : text.toUcs4())
    if (!cp1251::FromUnicode(cp)) return QString::fromUcs4(&cp, 1);
  return {};
}

}  // namespace

QString FromCp(BytesView bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char c : bytes) out += QChar(static_cast<char16_t>(cp1251::ToUnicode(c)));
  return out;
}

std::optional<Bytes> TryToCp(const QString& text) {
  Bytes out;
  out.reserve(static_cast<size_t>(text.size()));
  for (const char32_t cp : text.toUcs4()) {
    const auto c = cp1251::FromUnicode(cp);
    if (!c) return std::nullopt;
    out += static_cast<char>(*c);
  }
  return out;
}

Bytes ToCp(const QString& text, const QString& field) {
  std::optional<Bytes> bytes = TryToCp(text);
  if (!bytes) throw UnspellableText(field, FirstUnspellable(text));
  return std::move(*bytes);
}

QString UnspellableText::Warning() const {
  // Padded to at least four hex digits, so é gives U+00E9.
  const QString code =
      QString("U+%1").arg(character_.toUcs4().value(0), 4, 16, QChar('0')).toUpper();
  return QString(
             "Извините, поле\n\n%1\n\nсодержит символ «%2» (%3),\nкоторого нет в "
             "кодировке Windows-1251.\n\nИсправьте текст !\n")
      .arg(field_, character_, code);
}

QString EditorTextFromFile(BytesView data) {
  // With no zero byte, find gives npos and substr keeps everything.
  data = data.substr(0, data.find('\0'));
  QString out;
  for (const Bytes& line : SplitLines(data)) {
    out += FromCp(line);
    out += '\n';
  }
  const bool final_break = !data.empty() && (data.back() == '\n' || data.back() == '\r');
  // The loop puts a break after every line, so the last one is removed unless the data ended with
  // its own.
  if (!final_break) out.chop(1);
  return out;
}

Bytes FileTextFromEditor(const QString& text, const QString& field) {
  QString crlf = text;
  // Expects bare \n breaks; an existing CR LF would come out as CR CR LF.
  crlf.replace('\n', QStringLiteral("\r\n"));
  return ToCp(crlf, field);
}

}  // namespace ls::ui
