#pragma once
// What the small dialogs share: a fixed-size window centred on the screen
// with only a close box, the windows' font, controls placed at fixed
// positions with their hints, and an Esc that closes none of them but the
// one with a cancel button.
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStyle>

namespace ls::ui {

void SetUpDialog(QDialog* dialog, const QString& caption, int width, int height);

// Puts a control at x, y with the given size and hint (no hint when empty).
void Place(QWidget* control, int x, int y, int width, int height, const QString& hint = {});

// Esc does nothing in a dialog without a cancel button: QDialog would close
// it, and what was typed in it would be lost.
void IgnoreEscape(QDialog* dialog);

// Whether the event is a press of the key that cancels (Esc).
bool IsCancelPress(const QEvent* event);

// A button with a picture from the style. It never acts as the dialog's
// default button, so Enter stays with the focused list or text.
QPushButton* PictureButton(QWidget* parent, QStyle::StandardPixmap picture, const QString& caption);

}  // namespace ls::ui
