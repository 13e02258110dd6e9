#pragma once
// The extension list: one extension of a hypertext file per line, without
// the dot. The run reads the list straight from this edit.
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace ls::ui {

class MainWindow;

class ExtensionListDialog : public QDialog {
  Q_OBJECT
 public:
  // `main` keeps the settings the list belongs to.
  ExtensionListDialog(MainWindow& main, QWidget* parent = nullptr);

  QPlainTextEdit* ExtensionsEdit;
  QPushButton* AcceptButton;

 public slots:
  // Saves the settings, then closes; when they cannot be saved the error is
  // shown and the window stays open.
  void SaveAndClose();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  MainWindow& main_;
};

}  // namespace ls::ui
