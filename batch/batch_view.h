#pragma once
// The view and the prompter of the command-line program: the log on
// standard output, messages and progress on standard error, Ctrl-C as Esc.
#include <chrono>
#include <csignal>

#include "batch/log_spool.h"
#include "state/memory_view.h"
#include "state/run_state.h"

namespace ls::batch {

struct Console {
  bool quiet = false;     // no log on standard output
  bool pace = false;      // wait in Delay as the desktop program does
  bool clean = false;     // answer Yes to emptying the destination
  bool progress = false;  // standard error is a terminal
};

class BatchView : public MemoryView {
 public:
  // interrupted: set by the Ctrl-C handler; it sets st.StopFlag at the next
  // event pump.
  BatchView(RunState& st, Console console, const volatile std::sig_atomic_t& interrupted)
      : st_(st), console_(console), interrupted_(interrupted) {}
  ~BatchView() override { EndProgress(); }

  void AppendLog(const Bytes& line) override;
  void ClearLog() override { log_.Clear(); }
  bool WriteLog(FileHandle& out) override { return log_.WriteTo(out); }
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  void UserPause(int32_t ms) override;
  Answer ShowMessage(MsgKind kind, const Bytes& text) override;

  // Writes out the log so far and ends the progress line, so that what
  // follows on standard error comes after both, on a line of its own.
  void EndProgress();

 private:
  // At most every 50 ms, so that neither a page with many replacements nor
  // a run of many small pages pays a terminal write for each update; an
  // update in between is drawn at the next event pump after that.
  void DrawProgress();
  // Sleeps ms milliseconds, or until Ctrl-C, then handles the events.
  void Wait(int32_t ms);

  RunState& st_;
  Console console_;
  LogSpool log_;
  const volatile std::sig_atomic_t& interrupted_;
  bool progress_shown_ = false;
  bool progress_due_ = false;  // an update not drawn yet
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace ls::batch
