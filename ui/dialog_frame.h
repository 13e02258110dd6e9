#pragma once
// What the four small dialogs share: a fixed-size window centred on the
// screen with only a close box, the windows' font, and controls placed at
// fixed positions with their hints.
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStyle>

namespace ls::ui {

void SetUpDialog(QDialog* dialog, const QString& caption, int width, int height);

// Puts a control at x, y with the given size and hint (no hint when empty).
void Place(QWidget* control, int x, int y, int width, int height, const QString& hint = {});

// A button with a picture from the style. It never acts as the dialog's
// default button, so Enter stays with the focused list or text.
QPushButton* PictureButton(QWidget* parent, QStyle::StandardPixmap picture, const QString& caption);

}  // namespace ls::ui
