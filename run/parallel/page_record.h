#pragma once
// What the work on one page shows, held until the pages before it have
// shown theirs, so that pages run side by side reach the view in walk
// order. The log lines are kept as they come; between two of them only the
// last stage line and current-action line and the sums of the pauses are
// kept, so that a page with many replacements holds a few lines, not one
// per replacement.
#include <atomic>
#include <vector>

#include "state/run_view.h"

namespace ls {

class PageRecord : public ProgressView {
 public:
  // `shown`: the view the page is shown in at its turn. `stop`: set when
  // the run is to stop.
  PageRecord(ProgressView& shown, const std::atomic<bool>& stop) : shown_(shown), stop_(stop) {}

  // The page's stop request, for its context: set at the record's next
  // event pump once `stop` is, and never taken back.
  bool& StopRequest() { return stopped_; }
  // Everything recorded, to the shown view, in order.
  void Show() const;

  void AppendLog(const Bytes& line) override;
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  void UserPause(int32_t ms) override;

 private:
  // A log line, or what was shown and waited for before the next one.
  struct Step {
    bool log = false;
    Bytes line;                          // the log line
    bool stage = false, action = false;  // which of the two lines were set
    Bytes stage_line, action_line;
    int64_t delay_ms = 0;
    int64_t pause_ms = 0;  // the user's pauses (UserPause)
  };
  Step& Between();

  ProgressView& shown_;
  const std::atomic<bool>& stop_;
  bool stopped_ = false;
  std::vector<Step> steps_;
};

}  // namespace ls
