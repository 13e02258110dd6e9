#pragma once
// The main window: the folders, the start page, the sequence file, the
// variants, the buttons that open the dialogs and start a run, and the run's
// progress (stage line, action log, current-action line). It is the window
// a run talks to.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "state/run_state.h"
#include "state/window.h"

namespace ls::ui {

class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;

class TForm1 : public QWidget, public Window {
  Q_OBJECT
 public:
  explicit TForm1(RunState& st, QWidget* parent = nullptr);

  // The dialogs are made after this window; start-up hands them over.
  struct Dialogs {
    TForm2* form2;
    TForm3* form3;
    TForm4* form4;
    TForm5* form5;
    TForm6* form6;
  };
  void SetDialogs(const Dialogs& dialogs) { dialogs_ = dialogs; }

  // Test seam: without pacing, Delay handles the pending events once and
  // does not wait.
  void SetPacing(bool on) { pacing_ = on; }

  // Window: what a run and the settings use.
  void AppendLog(const Bytes& line) override;
  void ClearLog() override;
  Bytes LogText() const override;
  void SetLogColor(LogColor c) override;
  void SetActionLine(const Bytes& text) override;
  void SetDownLine(const Bytes& text) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  Answer ShowMessage(MsgKind kind, const Bytes& text) override;
  Bytes EditText(Edit e) const override;
  void SetEditText(Edit e, const Bytes& text) override;
  bool Ticked(Variant v) const override;
  void SetTicked(Variant v, bool on) override;
  void SetControlsLocked(bool locked) override;
  Bytes HypText() const override;
  void SetHypText(const Bytes& text) override;
  Bytes GridCell(int col, int row) const override;
  void SetGridCell(int col, int row, const Bytes& text) override;

  // Controls, in the order of the keyboard focus.
  QLineEdit* EditSource;
  QPushButton* BitBtnSource;
  QLineEdit* EditDest;
  QPushButton* BitBtnDest;
  QPushButton* BitBtnHTM;
  QPushButton* BitBtnRepl;
  QCheckBox* CheckBoxTranslate;
  QCheckBox* CheckBoxKOI8;
  QCheckBox* CheckBoxMacintosh;
  QLineEdit* EditStartPage;
  QPushButton* BitBtnStartPage;
  QLineEdit* EditSeq;
  QPushButton* BitBtnSeq;
  QPushButton* StartCreate;
  QPushButton* BitBtnHelp;
  QPushButton* BitBtnExit;
  QPlainTextEdit* Memo1;
  // Controls that take no focus.
  QGroupBox* GroupBox2;
  QGroupBox* GroupBox3;
  QGroupBox* GroupBox4;
  QGroupBox* GroupBox5;
  QGroupBox* GroupBox6;
  QGroupBox* GroupBox8;
  QGroupBox* GroupBox7;
  QLabel* LabelAction;
  QFrame* Bevel1;
  QLabel* LabelDown;

  // Start-up steps; they run once, when the window first gets the focus or,
  // on a desktop that does not give it the focus, right after it first
  // appears.
  void FormActivate();
  // Every request to close: true when the window may close.
  bool FormClose();
  void FormKeyDown(int key);

 public slots:
  void EditSourceChange();
  void EditDestChange();
  void EditStartPageChange();
  void EditSeqChange();
  void BitBtnSourceClick();
  void BitBtnDestClick();
  void BitBtnStartPageClick();
  void BitBtnSeqClick();
  void BitBtnHTMClick();
  void BitBtnReplClick();
  void BitBtnHelpClick();
  void BitBtnExitClick();
  void StartCreateClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildControls();
  void BuildFrames();
  void BuildEdits();
  void BuildButtons();
  void BuildProgress();
  void ConnectHandlers();
  void FolderChange(QLineEdit* edit, Bytes& dir);
  void PickFolder(BytesView caption, Edit edit);
  QLineEdit* EditOf(Edit e) const;
  QCheckBox* CheckOf(Variant v) const;

  RunState& st_;
  Dialogs dialogs_{};
  bool pacing_ = true;
  bool activated_ = false;
  bool running_ = false;
  BytesList log_{Bytes()};  // the log's lines; it starts with one empty line
};

}  // namespace ls::ui
