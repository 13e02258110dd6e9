/*
 * Gives small dialogs their common look and their handling of Esc. SetUpDialog fixes the frame,
 * font and size, Place and PictureButton fill the window, and IgnoreEscape puts a filter in front
 * of the dialog's own key handling.
 */
#include "ui/dialog_frame.h"

#include <QKeyEvent>

#include "ui/window_look.h"

namespace ls::ui {
namespace {

// Swallows the key QDialog would reject the dialog on.
class EscapeFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning true ends the delivery, so QDialog::keyPressEvent does not see the key.
    if (IsCancelPress(event)) return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

bool IsCancelPress(const QEvent* event) {
  return event->type() == QEvent::KeyPress &&
         static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Cancel);
}

void SetUpDialog(QDialog* dialog, const QString& caption, int width, int height) {
  // Qt hides a visible window when its flags change, so this belongs before the dialog is shown.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  dialog->setWindowTitle(caption);
  dialog->setFont(WindowFont());
  FixAndCentre(dialog, width, height);
}

void Place(QWidget* control, int x, int y, int width, int height, const QString& hint) {
  control->setGeometry(x, y, width, height);
  if (!hint.isEmpty()) control->setToolTip(hint);
}

// The dialog is the filter's parent and deletes it.
void IgnoreEscape(QDialog* dialog) { dialog->installEventFilter(new EscapeFilter(dialog)); }

QPushButton* PictureButton(QWidget* parent, QStyle::StandardPixmap picture,
                           const QString& caption) {
  auto* button = new QPushButton(parent->style()->standardIcon(picture), caption, parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace ls::ui
