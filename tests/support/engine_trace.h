#pragma once
// A MemoryView that records, in order, every log line, caption, status
// line and delay, and can request a stop at a chosen delay: what the two
// markup engines must do alike.
#include <string>
#include <vector>

#include "state/memory_view.h"
#include "state/run_state.h"

namespace ls::test {

class TraceView : public MemoryView {
 public:
  // A stop sets st.StopFlag.
  explicit TraceView(RunState& st) : st_(st) {}

  void AppendLog(const Bytes& line) override;
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void Delay(int32_t ms) override;
  // Each line and delay traced as it would come one by one.
  void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) override {
    ProgressView::ShowActionLines(lines, ms);
  }

  std::vector<std::string> trace;  // "log ...", "action ...", "down ...", "delay N" (UTF-8)
  int stop_at_delay = 0;           // sets StopFlag in this delay (counted from 1); 0: never
  int delays = 0;

 private:
  RunState& st_;
};

}  // namespace ls::test
