/*
 * Writes the configuration when its button is clicked and then closes the window; an exception
 * from the write skips the close.
 */
#include "ui/ext_dialog.h"

#include "settings/config.h"
#include "ui/message_box.h"

namespace ls::ui {

TForm3::TForm3(RunState& st, Window& win, QWidget* parent)
    : QDialog(parent), Memo1(new QPlainTextEdit(this)), BitBtn1(new QPushButton(this)), st_(st), win_(win) {
  connect(BitBtn1, &QPushButton::clicked, this, &TForm3::CloseWindow);
}

void TForm3::CloseWindow() {
  Guarded(this, [this] {
    WriteConfig(st_, win_);
    close();
  });
}

}  // namespace ls::ui
