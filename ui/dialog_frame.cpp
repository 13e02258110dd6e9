#include "ui/dialog_frame.h"

#include "ui/window_look.h"

namespace ls::ui {

void SetUpDialog(QDialog* dialog, const QString& caption, int width, int height) {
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

QPushButton* PictureButton(QWidget* parent, QStyle::StandardPixmap picture,
                           const QString& caption) {
  auto* button = new QPushButton(parent->style()->standardIcon(picture), caption, parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace ls::ui
