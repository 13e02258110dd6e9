#pragma once
// The main window: the folders, the start page, the sequence file, the
// variants, the buttons that open the dialogs and start a run, and the run's
// progress (stage line, action log, current-action line). It is the window
// a run talks to.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "state/run_state.h"
#include "state/window.h"

namespace ls::ui {

class FolderDialog;
class ExtensionListDialog;
class ReplacementTableWindow;
class HelpDialog;
class SequenceEditor;

class MainWindow : public QWidget, public Window {
  Q_OBJECT
 public:
  explicit MainWindow(RunState& st, QWidget* parent = nullptr);

  // The dialogs are made after this window; start-up hands them over.
  struct Dialogs {
    FolderDialog* folder_dialog;
    ExtensionListDialog* extension_dialog;
    ReplacementTableWindow* replacement_window;
    HelpDialog* help_dialog;
    SequenceEditor* sequence_editor;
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
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  void UserPause(int32_t ms) override;
  Answer ShowMessage(MsgKind kind, const Bytes& text) override;
  Bytes EditText(Edit e) const override;
  void SetEditText(Edit e, const Bytes& text) override;
  bool Ticked(Variant v) const override;
  void SetTicked(Variant v, bool on) override;
  bool WebNames() const override;
  void SetWebNames(bool on) override;
  void SetControlsLocked(bool locked) override;
  Bytes ExtensionListText() const override;
  void SetExtensionListText(const Bytes& text) override;
  Bytes GridCell(int col, int row) const override;
  void SetGridCell(int col, int row, const Bytes& text) override;

  // Controls, in the order of the keyboard focus.
  QLineEdit* SourceEdit;
  QPushButton* SourceFolderButton;
  QLineEdit* DestEdit;
  QPushButton* DestFolderButton;
  QPushButton* ExtensionsButton;
  QPushButton* ReplacementsButton;
  QCheckBox* TranslateCheck;
  QCheckBox* Koi8Check;
  QCheckBox* MacCheck;
  QLineEdit* StartPageEdit;
  QPushButton* StartPageButton;
  QLineEdit* SequenceEdit;
  QPushButton* SequenceButton;
  QPushButton* CreateButton;
  QPushButton* HelpButton;
  QCheckBox* WebNamesCheck;
  QPushButton* ExitButton;
  QPlainTextEdit* LogView;
  // Controls that take no focus.
  QGroupBox* SourceFrame;
  QGroupBox* DestFrame;
  QGroupBox* ListsFrame;
  QGroupBox* VariantsFrame;
  QGroupBox* StartPageFrame;
  QGroupBox* SequenceFrame;
  QGroupBox* CommandsFrame;
  QLabel* StageLabel;
  QFrame* CurrentActionFrame;
  QLabel* CurrentActionLabel;

  // Start-up steps; they run once, when the window first gets the focus or,
  // on a desktop that does not give it the focus, right after it first
  // appears.
  void StartUp();
  // Every request to close: true when the window may close.
  bool ConfirmClose();
  void PreviewKey(int key);
  // An Alt key goes to the first control in the order of the focus whose
  // caption has it and that can take it, and presses it, as Windows does
  // where two captions share a letter (H&TM... and &Translate, &Программа
  // перевода and &Помощь). False when no control has it.
  bool PressAccessKey(const QKeySequence& key);

 public slots:
  void SourceChanged();
  void DestChanged();
  void StartPageChanged();
  void SequenceChanged();
  void ChooseSourceFolder();
  void ChooseDestFolder();
  void ChooseStartPage();
  void EditSequenceFile();
  void ShowExtensionList();
  void ShowReplacementTable();
  void ShowHelp();
  void RequestExit();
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
  void FolderChanged(QLineEdit* edit, Bytes& dir, Bytes& typed);
  // The field's text into the run state, unless it holds a character the
  // code page lacks (then the state keeps its last value).
  static void TakeTyped(const QLineEdit* edit, Bytes& value);
  // The name a warning gives the field: its frame's title or its button's
  // caption.
  QString FieldName(Edit e) const;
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
