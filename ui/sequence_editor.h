#pragma once
// The sequence editor: the command sequence file's lines, saved under a
// name picked in the save dialog.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "state/run_state.h"

namespace ls::ui {

class MainWindow;

class SequenceEditor : public QDialog {
  Q_OBJECT
 public:
  // `main` holds the sequence file's name.
  SequenceEditor(RunState& st, MainWindow& main, QWidget* parent = nullptr);

  QPlainTextEdit* SequenceText;
  QLabel* FileNameLabel;
  QPushButton* SaveButton;
  QPushButton* BackButton;

  // Every showing: load the file SeqName and show its name.
  void LoadFile();

 public slots:
  // Saves the text under a name chosen in the save dialog (the main
  // window's sequence file from then on), then closes.
  void SaveAs();
  void Back();  // close without saving

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  RunState& st_;
  MainWindow& main_;
};

}  // namespace ls::ui
