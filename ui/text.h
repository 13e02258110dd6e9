#pragma once
// Windows-1251 bytes to and from the strings the widgets show.
#include <QString>

#include "platform/bytes.h"

namespace ls::ui {

QString FromCp(BytesView bytes);
// Characters Windows-1251 lacks become '?': a field can only hold what the
// settings file and the pages can carry.
Bytes ToCp(const QString& text);

// A text file as a multi-line edit shows it: the file's lines (split at any
// line break, a zero byte ending the text) joined by "\n", with a final line
// break kept, so that saving the text unchanged gives the file back.
QString EditorTextFromFile(BytesView data);
// A multi-line edit's text as its file holds it: CR LF between the lines and
// a final line break only where the text has one.
Bytes FileTextFromEditor(const QString& text);

}  // namespace ls::ui
