#pragma once
// What a run shows. The desktop program's main window, lingsite-batch's
// console and the test doubles implement it; workers record what their
// pages show and hand it on in walk order (run/parallel/).
#include <cstdint>
#include <span>

#include "platform/bytes.h"
#include "platform/file_handle.h"

namespace ls {

enum class LogColor { Aqua, White };

// What work in progress shows: a page, an entry, a pass.
class ProgressView {
 public:
  virtual ~ProgressView() = default;

  // A line at the end of the action log.
  virtual void AppendLog(const Bytes& line) = 0;
  // The stage line and the current-action line, shown at once.
  virtual void SetStageLine(const Bytes& text) = 0;
  virtual void SetCurrentActionLine(const Bytes& text) = 0;
  // Each line in turn as the current-action line, each followed by
  // Delay(ms): the status lines of one replacement, one per variant. A view
  // that keeps only the last line and the sum of the pauses takes them at
  // once; a match costs the engine one call, not six.
  virtual void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) {
    for (const Bytes* line : lines) {
      SetCurrentActionLine(*line);
      Delay(ms);
    }
  }

  // Waits ms milliseconds while the front end handles its events (pacing;
  // test doubles do not wait), and handles pending events once: where a
  // stop request comes in.
  virtual void Delay(int32_t ms) = 0;
  virtual void PumpEvents() = 0;
  // The pause a command sequence asks for with a blank line: the user's own
  // instruction, so it waits also where the pacing is off (test doubles do
  // not wait), handling events as Delay does.
  virtual void UserPause(int32_t ms) = 0;
};

// What the run as a whole shows besides.
class RunView : public ProgressView {
 public:
  // The folder fields given the folders as the run takes them, lower-cased
  // with their final separator, before the checks.
  virtual void ShowFolders(const Bytes& source, const Bytes& dest) = 0;
  virtual void ClearLog() = 0;
  // The action log as it stands, unchanged, to the run's log file, open
  // for writing; false when a write fails.
  virtual bool WriteLog(FileHandle& out) = 0;
  virtual void SetLogColor(LogColor c) = 0;
  // Read-only fields and disabled buttons and check boxes while a run goes.
  virtual void SetControlsLocked(bool locked) = 0;
};

}  // namespace ls
