#pragma once
// The sequence editor: the command sequence file's lines, saved under a
// name picked in the save dialog.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "state/run_state.h"
#include "state/window.h"

namespace ls::ui {

class TForm6 : public QDialog {
  Q_OBJECT
 public:
  TForm6(RunState& st, Window& win, QWidget* parent = nullptr);

  QPlainTextEdit* MemoSeq;
  QLabel* Label1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

  // Every showing: load the file SeqName and show its name.
  void FormActivate();

 public slots:
  // Saves the text under a name chosen in the save dialog (the main
  // window's sequence file from then on), then closes.
  void BitBtn1Click();
  void BitBtn2Click();  // close without saving

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  RunState& st_;
  Window& win_;
};

}  // namespace ls::ui
