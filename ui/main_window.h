#pragma once
// The main window: the folders, the start page, the sequence file, the
// variants, the buttons that open the dialogs and start a run, and the run's
// progress (stage line, action log, current-action line). It makes a run's
// request from its controls, and is the view the run shows in and the
// prompter that asks the user.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "settings/settings.h"
#include "state/edit_handlers.h"
#include "state/prompter.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls::ui {

enum class Edit { Source, Dest, StartPage, Seq };

class FolderDialog;
class ExtensionListDialog;
class ReplacementTableWindow;
class HelpDialog;
class SequenceEditor;

class MainWindow : public QWidget, public RunView, public Prompter {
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

  // RunView and Prompter: what a run shows and asks.
  void AppendLog(const Bytes& line) override;
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  void UserPause(int32_t ms) override;
  void ShowFolders(const Bytes& source, const Bytes& dest) override;
  void ClearLog() override;
  bool WriteLog(FileHandle& out) override { return out.WriteAll(LogText()); }
  void SetLogColor(LogColor c) override;
  void SetControlsLocked(bool locked) override;
  Answer ShowMessage(MsgKind kind, const Bytes& text) override;
  Bytes LogText() const;

  // The settings to and from the controls (the dialogs' ones too) and the
  // values that have none (the suffixes, the priority, RepCount). Taking
  // converts every text first, in a fixed order, and raises UnspellableText
  // for the first one Windows-1251 lacks, before anything has changed;
  // `rows`: how many rows of the replacement table are taken.
  Settings TakeSettings(int rows) const;
  void ShowSettings(const Settings& s);
  // ReadConfig into the controls; WriteConfig of what they hold (the rows
  // of the table the file stores).
  void LoadSettings();
  void SaveSettings();
  // A run's inputs as the controls hold them, all 30 rows of the table.
  RunRequest TakeRequest() const;

  // The fields and the dialogs' controls, one by one. Setting a field's
  // text runs its change handler, also when the text is the same.
  Bytes EditText(Edit e) const;
  void SetEditText(Edit e, const Bytes& text);
  Bytes ExtensionListText() const;
  void SetExtensionListText(const Bytes& text);
  Bytes GridCell(int col, int row) const;
  void SetGridCell(int col, int row, const Bytes& text);
  // What the fields hold as the program takes them (the last text of each
  // that Windows-1251 can spell), and RepCount.
  const Bytes& SourceDir() const { return source_.dir; }
  const Bytes& DestDir() const { return dest_.dir; }
  const Bytes& StartPage() const { return start_page_; }
  const Bytes& SeqName() const { return seq_name_; }
  int32_t RepCount() const { return rep_count_; }
  void SetRepCount(int32_t rows) { rep_count_ = rows; }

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
  void FolderChanged(QLineEdit* edit, FolderField& field);
  // The field's text into value, unless it holds a character the code page
  // lacks (then value keeps its last one).
  static void TakeTyped(const QLineEdit* edit, Bytes& value);
  // The name a warning gives the field: its frame's title or its button's
  // caption.
  QString FieldName(Edit e) const;
  void PickFolder(BytesView caption, Edit edit);
  QLineEdit* EditOf(Edit e) const;
  QCheckBox* CheckOf(Variant v) const;

  RunState& st_;
  FolderField source_, dest_;
  Bytes start_page_, seq_name_;
  // Settings without a control: kept from the last load for the next save
  // and the next run.
  Bytes add_t_ = "_t", add_k_ = "_k", add_m_ = "_m";
  uint8_t priority_ = 2;
  int32_t rep_count_ = 0;
  Dialogs dialogs_{};
  bool pacing_ = true;
  bool activated_ = false;
  bool running_ = false;
  BytesList log_{Bytes()};  // the log's lines; it starts with one empty line
};

}  // namespace ls::ui
