#pragma once
// The six windows of the program, made once, in their fixed order: the main
// window first, then the folder chooser, the extension list, the
// replacement table, the help window and the sequence editor.
#include "state/run_state.h"
#include "ui/extension_list_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/help_dialog.h"
#include "ui/main_window.h"
#include "ui/replacement_table_window.h"
#include "ui/sequence_editor.h"

namespace ls::ui {

// The application title: the task-bar text and the error boxes' caption.
QString ApplicationTitle();

struct Program {
  explicit Program(RunState& st);

  MainWindow main_window;
  FolderDialog folder_dialog;
  ExtensionListDialog extension_dialog;
  ReplacementTableWindow replacement_window;
  HelpDialog help_dialog;
  SequenceEditor sequence_editor;
};

}  // namespace ls::ui
