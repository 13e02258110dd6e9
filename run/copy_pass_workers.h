#pragma once
// Stage 1's copies on several threads (lingsite-batch). The walk's thread
// lists, checks, opens and creates as one thread would; the file's bytes
// are then copied by a worker while the walk goes on. The copy's log
// line, and everything the walk shows after it, waits until the copy is
// done, so the log, the captions and a failed copy's error come out in the
// order one thread gives. Workers touch only the two open files they are
// handed: every name is resolved and created on the walk's thread.
//
// While copies are in hand this is the window the walk shows through: what
// it shows is held, questions go to the shown window at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/file_handle.h"
#include "run/page_record.h"
#include "state/window.h"

namespace ls {

class CopyWorkers : public Window {
 public:
  CopyWorkers(Window& shown, unsigned workers);
  ~CopyWorkers() override;
  CopyWorkers(const CopyWorkers&) = delete;
  CopyWorkers& operator=(const CopyWorkers&) = delete;

  // Copies `in` (`size` bytes when opened) to `out` and closes both, on a
  // worker. `line` is logged once the copy is done; a failed copy raises
  // UnableToWrite for `dst` at its turn, and nothing shown after it is
  // shown; the copies handed over after it are still made, unshown.
  void Copy(FileHandle in, FileHandle out, uint64_t size, const Bytes& dst, const Bytes& line);
  // Waits for every copy and shows everything held.
  void Finish() { ShowUntil(0); }

  void AppendLog(const Bytes& line) override;
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void Delay(int32_t ms) override;
  // At once: a stop request comes in through the shown window's events.
  void PumpEvents() override { shown_.PumpEvents(); }

  bool Ticked(Variant v) const override { return shown_.Ticked(v); }
  bool WebNames() const override { return shown_.WebNames(); }
  Bytes EditText(Edit e) const override { return shown_.EditText(e); }
  Bytes ExtensionListText() const override { return shown_.ExtensionListText(); }
  Bytes GridCell(int col, int row) const override { return shown_.GridCell(col, row); }
  // The rest of the window, which the walk does not use, after everything
  // held is shown.
  void ClearLog() override { Shown().ClearLog(); }
  // The log as shown so far, without what is held.
  Bytes LogText() const override { return shown_.LogText(); }
  bool WriteLog(FileHandle& out) override { return Shown().WriteLog(out); }
  void SetLogColor(LogColor c) override { Shown().SetLogColor(c); }
  void UserPause(int32_t ms) override { Shown().UserPause(ms); }
  Answer ShowMessage(MsgKind kind, const Bytes& text) override {
    return Shown().ShowMessage(kind, text);
  }
  void SetEditText(Edit e, const Bytes& text) override { Shown().SetEditText(e, text); }
  void SetTicked(Variant v, bool on) override { Shown().SetTicked(v, on); }
  void SetWebNames(bool on) override { Shown().SetWebNames(on); }
  void SetControlsLocked(bool locked) override { Shown().SetControlsLocked(locked); }
  void SetExtensionListText(const Bytes& text) override { Shown().SetExtensionListText(text); }
  void SetGridCell(int col, int row, const Bytes& text) override {
    Shown().SetGridCell(col, row, text);
  }

 private:
  struct Job {
    Job(Window& shown, const std::atomic<bool>& never) : after(shown, never) {}
    FileHandle in, out;
    Bytes dst, line;
    bool done = false;  // under mutex_
    std::exception_ptr error;
    PageRecord after;  // what the walk showed after handing the copy over
  };

  void Work();
  static void Run(Job& job);
  // Shows the copies at the front, in order, with what followed them, until
  // no more than `keep` are in hand, waiting for them (or copying the next
  // queued file here) as needed.
  void ShowUntil(size_t keep);
  Window& Shown() {
    ShowUntil(0);
    return shown_;
  }
  // Where what the walk shows goes now.
  Window& Sink() { return in_hand_.empty() ? shown_ : in_hand_.back()->after; }

  Window& shown_;
  size_t limit_;                              // copies in hand at most
  const std::atomic<bool> never_{false};      // the records' stop: copies are never cut short
  std::deque<std::unique_ptr<Job>> in_hand_;  // walk order; only the walk's thread
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Job*> queue_;  // handed over, not yet taken
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ls
