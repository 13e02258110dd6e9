/*
 * Shows an editable list of extensions, one per line, starting with htm, html and shtml. The
 * accept button saves the settings through the main window and then closes this one; Esc is
 * ignored, so it cannot discard an edit.
 */
#include "ui/extension_list_dialog.h"

#include "ui/dialog_frame.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

namespace ls::ui {

ExtensionListDialog::ExtensionListDialog(MainWindow& main, QWidget* parent)
    : QDialog(parent),
      ExtensionsEdit(new QPlainTextEdit("htm\nhtml\nshtml", this)),
      AcceptButton(PictureButton(this, QStyle::SP_DialogApplyButton, "&Принять")),
      main_(main) {
  SetUpDialog(this, " Список расширений", 213, 162);
  IgnoreEscape(this);
  Place(ExtensionsEdit, 5, 10, 99, 140,
        "Список обрабатываемых гипертекстовых файлов (при необходимости измените список)");
  Place(AcceptButton, 115, 9, 91, 24, "Возврат к основному окну");
  ExtensionsEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the button instead of putting a tab character into an extension.
  ExtensionsEdit->setTabChangesFocus(true);
  ExtensionsEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ExtensionsEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(AcceptButton, &QPushButton::clicked, this, &ExtensionListDialog::SaveAndClose);
}

void ExtensionListDialog::SaveAndClose() {
  Guarded(this, [this] {
    // Saving comes first: an exception here skips close().
    main_.SaveSettings();
    close();
  });
}

void ExtensionListDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window, and leave the focus alone.
  if (!event->spontaneous()) ExtensionsEdit->setFocus();
}

}  // namespace ls::ui
