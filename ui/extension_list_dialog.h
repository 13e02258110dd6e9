#pragma once
// The extension list: one extension of a hypertext file per line, without
// the dot. The run reads the list straight from this edit.
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "state/run_state.h"
#include "state/window.h"

namespace ls::ui {

class ExtensionListDialog : public QDialog {
  Q_OBJECT
 public:
  ExtensionListDialog(RunState& st, Window& win, QWidget* parent = nullptr);

  QPlainTextEdit* ExtensionsEdit;
  QPushButton* AcceptButton;

 public slots:
  // Saves the settings, then closes; when they cannot be saved the error is
  // shown and the window stays open.
  void SaveAndClose();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  RunState& st_;
  Window& win_;
};

}  // namespace ls::ui
