#pragma once
// Windows-1251 bytes to and from the strings the widgets show.
#include <QString>
#include <exception>
#include <optional>

#include "platform/bytes.h"

namespace ls::ui {

QString FromCp(BytesView bytes);

// The text in Windows-1251; nothing when it holds a character the code page
// lacks.
std::optional<Bytes> TryToCp(const QString& text);

// A text cannot be taken from its field: it holds a character Windows-1251
// lacks, and the settings file and the pages can carry none. The guard
// around every handler shows it as a warning, so the action goes no further.
class UnspellableText : public std::exception {
 public:
  UnspellableText(QString field, QString character)
      : field_(std::move(field)), character_(std::move(character)) {}
  const char* what() const noexcept override { return "text outside Windows-1251"; }
  // The warning's text, naming the field and the character.
  QString Warning() const;

 private:
  QString field_;
  QString character_;
};

// The text of the named field in Windows-1251; raises UnspellableText when
// a character has no place in the code page. Nothing is ever taken with a
// character put in its place.
Bytes ToCp(const QString& text, const QString& field);

// A text file as a multi-line edit shows it: the file's lines (split at any
// line break, a zero byte ending the text) joined by "\n", with a final line
// break kept, so that saving the text unchanged gives the file back.
QString EditorTextFromFile(BytesView data);
// A multi-line edit's text as its file holds it: CR LF between the lines and
// a final line break only where the text has one. Raises UnspellableText as
// ToCp does.
Bytes FileTextFromEditor(const QString& text, const QString& field);

}  // namespace ls::ui
