#pragma once
// Windows-1251 bytes to and from the strings the widgets show.
#include <QString>

#include "platform/bytes.h"

namespace ls::ui {

QString FromCp(BytesView bytes);
// Characters Windows-1251 lacks become '?': a field can only hold what the
// settings file and the pages can carry.
Bytes ToCp(const QString& text);

}  // namespace ls::ui
