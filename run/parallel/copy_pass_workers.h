#pragma once
// Stage 1's copies on several threads (lingsite-batch). The walk's thread
// lists, checks, opens and creates as one thread would; the file's bytes
// are then copied by a worker while the walk goes on. The copy's log
// line, and everything the walk shows after it, waits until the copy is
// done, so the log, the captions and a failed copy's error come out in the
// order one thread gives. Workers touch only the two open files they are
// handed: every name is resolved and created on the walk's thread.
//
// While copies are in hand this is the view the walk shows through: what
// it shows is held behind the last copy handed over.
#include <atomic>
#include <cstdint>

#include "platform/file_handle.h"
#include "run/parallel/ordered_pool.h"
#include "run/parallel/page_record.h"
#include "state/run_view.h"

namespace ls {

class CopyWorkers : public ProgressView {
 public:
  CopyWorkers(ProgressView& shown, unsigned workers) : shown_(shown), pool_(workers) {}

  // Copies `in` (`size` bytes when opened) to `out` and closes both, on a
  // worker. `line` is logged once the copy is done; a failed copy raises
  // UnableToWrite for `dst` at its turn, and nothing shown after it is
  // shown; the copies handed over after it are still made, unshown.
  void Copy(FileHandle in, FileHandle out, uint64_t size, const Bytes& dst, const Bytes& line);
  // Waits for every copy and shows everything held.
  void Finish() { pool_.Finish(); }

  void AppendLog(const Bytes& line) override;
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void Delay(int32_t ms) override;
  void UserPause(int32_t ms) override;
  // At once: a stop request comes in through the shown view's events.
  void PumpEvents() override { shown_.PumpEvents(); }

 private:
  // Where what the walk shows goes now: behind the last copy handed over,
  // which is in hand while any is, as copies are shown in order.
  ProgressView& Sink() { return pool_.Holding() ? *held_ : shown_; }

  ProgressView& shown_;
  const std::atomic<bool> never_{false};  // the records' stop: copies are never cut short
  PageRecord* held_ = nullptr;            // what the walk showed after the last copy
  OrderedPool pool_;                      // last: its workers end before the rest goes
};

}  // namespace ls
