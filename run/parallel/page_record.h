#pragma once
// What the engine shows for one page, held until the pages before it have
// shown theirs, so that pages run side by side reach the window in walk
// order. The log lines are kept as they come; between two of them only the
// last stage line and current-action line and the sum of the pauses are
// kept, so that a page with many replacements holds a few lines, not one
// per replacement.
#include <atomic>
#include <vector>

#include "state/window.h"

namespace ls {

class PageRecord : public Window {
 public:
  // `shown`: the window the page is shown in at its turn, which answers the
  // engine's questions (the ticks) while the page is opened. `stop`: set
  // when the run is to stop; the engine sees it as StopFlag of the run
  // state handed to StopInto.
  PageRecord(Window& shown, const std::atomic<bool>& stop) : shown_(shown), stop_(stop) {}

  // Where a stop request is made known: the StopFlag of the run state the
  // page's byte loop runs with.
  void StopInto(bool* flag) { flag_ = flag; }
  // Everything recorded, to the shown window, in order.
  void Show() const;

  void AppendLog(const Bytes& line) override;
  void SetStageLine(const Bytes& text) override;
  void SetCurrentActionLine(const Bytes& text) override;
  void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;

  // Questions go to the shown window: they are asked while the page is
  // opened, on the walk's thread. Nothing else is used by the engine.
  bool Ticked(Variant v) const override { return shown_.Ticked(v); }
  bool WebNames() const override { return shown_.WebNames(); }
  Bytes EditText(Edit e) const override { return shown_.EditText(e); }
  Bytes ExtensionListText() const override { return shown_.ExtensionListText(); }
  Bytes GridCell(int col, int row) const override { return shown_.GridCell(col, row); }
  void ClearLog() override {}
  Bytes LogText() const override { return {}; }
  void SetLogColor(LogColor) override {}
  void UserPause(int32_t ms) override { Delay(ms); }
  Answer ShowMessage(MsgKind, const Bytes&) override { return Answer::Cancel; }
  void SetEditText(Edit, const Bytes&) override {}
  void SetTicked(Variant, bool) override {}
  void SetWebNames(bool) override {}
  void SetControlsLocked(bool) override {}
  void SetExtensionListText(const Bytes&) override {}
  void SetGridCell(int, int, const Bytes&) override {}

 private:
  // A log line, or what was shown and waited for before the next one.
  struct Step {
    bool log = false;
    Bytes line;                          // the log line
    bool stage = false, action = false;  // which of the two lines were set
    Bytes stage_line, action_line;
    int64_t delay_ms = 0;
  };
  Step& Between();

  Window& shown_;
  const std::atomic<bool>& stop_;
  bool* flag_ = nullptr;
  std::vector<Step> steps_;
};

}  // namespace ls
