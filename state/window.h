#pragma once
// What a run, the settings and the passes need of "the window". The desktop
// program, the command-line program and the test doubles implement it.
#include <cstdint>
#include <span>

#include "platform/bytes.h"
#include "platform/file_handle.h"

namespace ls {

enum class Edit { Source, Dest, StartPage, Seq };
enum class Variant { Translate, Koi8, Mac };
enum class MsgKind { Warning, Error, ConfirmYesNo, ConfirmOkCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class LogColor { Aqua, White };

class Window {
 public:
  virtual ~Window() = default;

  // The action log.
  virtual void AppendLog(const Bytes& line) = 0;
  virtual void ClearLog() = 0;
  virtual Bytes LogText() const = 0;  // saved unchanged as the run's log file
  // LogText() to the run's log file, open for writing; false when a write
  // fails. A window that keeps its log elsewhere than in memory copies it.
  virtual bool WriteLog(FileHandle& out) { return out.WriteAll(LogText()); }
  virtual void SetLogColor(LogColor c) = 0;

  // The stage line and the current-action line, shown at once.
  virtual void SetStageLine(const Bytes& text) = 0;
  virtual void SetCurrentActionLine(const Bytes& text) = 0;
  // Each line in turn as the current-action line, each followed by
  // Delay(ms): the status lines of one replacement, one per variant. A
  // window that keeps only the last line and the sum of the pauses takes
  // them at once; a match costs the engine one call, not six.
  virtual void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) {
    for (const Bytes* line : lines) {
      SetCurrentActionLine(*line);
      Delay(ms);
    }
  }

  // Waits ms milliseconds while the window handles its events (pacing; test
  // doubles do not wait), and handles pending events once.
  virtual void Delay(int32_t ms) = 0;
  virtual void PumpEvents() = 0;
  // The pause a command sequence asks for with a blank line: the user's own
  // instruction, so it waits also where the window's pacing is off (test
  // doubles do not wait), handling events as Delay does.
  virtual void UserPause(int32_t ms) = 0;

  virtual Answer ShowMessage(MsgKind kind, const Bytes& text) = 0;

  // The main window's edits; setting a text runs the edit's change handler.
  virtual Bytes EditText(Edit e) const = 0;
  virtual void SetEditText(Edit e, const Bytes& text) = 0;
  virtual bool Ticked(Variant v) const = 0;
  virtual void SetTicked(Variant v, bool on) = 0;
  // Web names: the destination spelled as the source is on disk, and the
  // written pages' links checked and spelled likewise.
  virtual bool WebNames() const = 0;
  virtual void SetWebNames(bool on) = 0;
  // Read-only edits and disabled buttons and check boxes while a run goes.
  virtual void SetControlsLocked(bool locked) = 0;

  // The extension list's text, as its multi-line edit holds it.
  virtual Bytes ExtensionListText() const = 0;
  virtual void SetExtensionListText(const Bytes& text) = 0;

  // The user replacement table: columns 1..4, rows from 1.
  virtual Bytes GridCell(int col, int row) const = 0;
  virtual void SetGridCell(int col, int row, const Bytes& text) = 0;
};

}  // namespace ls
