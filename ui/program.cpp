/*
 * Builds the main window and then the five dialogs that refer to it.
 */
#include "ui/program.h"

#include "platform/cp1251_literal.h"
#include "ui/text.h"

namespace ls::ui {

QString ApplicationTitle() {
  return FromCp("Генерация файлов  многоязыковой поддержки WEB - сайта"_w);
}

Program::Program(RunState& st)
    : main_window(st),
      folder_dialog(&main_window),
      extension_dialog(main_window, &main_window),
      replacement_window(main_window, &main_window),
      help_dialog(st, &main_window),
      sequence_editor(st, main_window, &main_window) {
  // Comes last because it takes the dialogs' addresses; until then the main window has no dialogs
  // from here to read or fill.
  main_window.SetDialogs(
      {&folder_dialog, &extension_dialog, &replacement_window, &help_dialog, &sequence_editor});
}

}  // namespace ls::ui
