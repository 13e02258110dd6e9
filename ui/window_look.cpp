/*
 * Gives windows and widgets a common appearance through pixel-sized fonts, palette colours and a
 * centred fixed size. Palettes are copied, changed and set back, with the active, inactive and
 * disabled states coloured alike. Text for display is decoded first, then its line breaks are
 * unified.
 */
#include "ui/window_look.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include "ui/text.h"

namespace ls::ui {

QFont WindowFont(bool bold) {
  QFont f = QApplication::font();
  f.setPixelSize(13);
  f.setBold(bold);
  return f;
}

QFont SmallFont() {
  QFont f = QApplication::font();
  f.setPixelSize(11);
  return f;
}

QString Shown(BytesView text) {
  QString s = FromCp(text);
  // Pairs go first; otherwise the next step would turn each CR LF into two breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

void SetHintColour() {
  QPalette p = QToolTip::palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::ToolTipBase, kHintGreen);
    p.setColor(group, QPalette::ToolTipText, Qt::black);
  }
  QToolTip::setPalette(p);
}

void FixAndCentre(QWidget* window, int width, int height) {
  window->setFixedSize(width, height);
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Relies on the size set above: a 400-pixel window in a 1920-pixel-wide area starts 760 pixels
  // in.
  window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                          screen->availableGeometry()));
}

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette p = widget->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(group, QPalette::Base, colour);
  widget->setPalette(p);
}

}  // namespace ls::ui
