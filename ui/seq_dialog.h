#pragma once
// The sequence editor: the command sequence file's lines, saved under a
// name picked in the save dialog.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "run/run_state.h"
#include "run/window.h"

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
  void BitBtn1Click();  // save under a chosen name, then close
  void BitBtn2Click();  // close without saving

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  RunState& st_;
  Window& win_;
};

}  // namespace ls::ui
