#pragma once
// The look the program's windows share: colours, fonts, hint texts and the
// place of a fixed-size window.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "platform/bytes.h"

namespace ls::ui {

inline const QColor kHintGreen{149, 255, 149};  // background of every hint
inline const QColor kAqua{0, 255, 255};         // the action log while no run goes
inline const QColor kLime{0, 255, 0};           // fixed cells of the replacement grid

// The windows' 13-pixel font, bold when asked.
QFont WindowFont(bool bold = false);
// The small 11-pixel font of the current-action line.
QFont SmallFont();

// A Windows-1251 text with CR LF line breaks, as a widget shows it.
QString Shown(BytesView text);

// Gives every hint of the application the light green background.
void SetHintColour();

// Fixes the window's client area and puts the window in the middle of its
// screen.
void FixAndCentre(QWidget* window, int width, int height);

// Sets a widget's background colour (the log's aqua and white).
void SetBackground(QWidget* widget, const QColor& colour);

}  // namespace ls::ui
