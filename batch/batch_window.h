#pragma once
// The window of the command-line program: the log on standard output,
// messages and progress on standard error, Ctrl-C as Esc.
#include <chrono>
#include <csignal>

#include "state/memory_window.h"

namespace ls::batch {

struct Console {
  bool quiet = false;     // no log on standard output
  bool pace = false;      // wait in Delay as the desktop program does
  bool clean = false;     // answer Yes to emptying the destination
  bool progress = false;  // standard error is a terminal
};

class BatchWindow : public MemoryWindow {
 public:
  // interrupted: set by the Ctrl-C handler.
  BatchWindow(RunState& st, Console console, const volatile std::sig_atomic_t& interrupted)
      : MemoryWindow(st), console_(console), interrupted_(interrupted) {}
  ~BatchWindow() override { EndProgress(); }

  void AppendLog(const Bytes& line) override;
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  void UserPause(int32_t ms) override;
  Answer ShowMessage(MsgKind kind, const Bytes& text) override;

  // Ends the progress line so that what follows starts on a line of its own.
  void EndProgress();

 private:
  // force: a new stage; otherwise at most every 50 ms, so a page with many
  // replacements does not pay a terminal write for each.
  void DrawProgress(bool force);
  // Sleeps ms milliseconds, or until Ctrl-C, then handles the events.
  void Wait(int32_t ms);

  Console console_;
  const volatile std::sig_atomic_t& interrupted_;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace ls::batch
