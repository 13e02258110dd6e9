#pragma once
// A window without a screen: controls held in memory, no waiting. The
// command-line program builds on it, and tests use it as their double.
#include <array>
#include <deque>
#include <functional>
#include <map>

#include "state/run_state.h"
#include "state/window.h"

namespace ls {

class MemoryWindow : public Window {
 public:
  explicit MemoryWindow(RunState& st) : st_(st) {}

  void AppendLog(const Bytes& line) override { log_.push_back(line); }
  void ClearLog() override { log_.clear(); }
  Bytes LogText() const override;
  void SetLogColor(LogColor c) override { color_ = c; }
  void SetStageLine(const Bytes& text) override { action_ = text; }
  void SetCurrentActionLine(const Bytes& text) override { down_ = text; }
  // At once where nothing watches the events; a window built on this one
  // that shows the lines or waits takes the lines one by one.
  void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  void UserPause(int32_t ms) override;
  Answer ShowMessage(MsgKind kind, const Bytes& text) override;
  Bytes EditText(Edit e) const override { return edits_[static_cast<int>(e)]; }
  void SetEditText(Edit e, const Bytes& text) override;
  bool Ticked(Variant v) const override { return ticks_[static_cast<int>(v)]; }
  void SetTicked(Variant v, bool on) override { ticks_[static_cast<int>(v)] = on; }
  bool WebNames() const override { return web_names_; }
  void SetWebNames(bool on) override { web_names_ = on; }
  void SetControlsLocked(bool locked) override { locked_ = locked; }
  Bytes ExtensionListText() const override { return hyp_; }
  void SetExtensionListText(const Bytes& text) override { hyp_ = text; }
  Bytes GridCell(int col, int row) const override;
  void SetGridCell(int col, int row, const Bytes& text) override;

  // What tests look at and steer.
  struct Message {
    MsgKind kind;
    Bytes text;
    Answer answer;
  };
  const BytesList& LogLines() const { return log_; }
  LogColor Color() const { return color_; }
  const Bytes& StageLine() const { return action_; }
  const Bytes& CurrentActionLine() const { return down_; }
  bool Locked() const { return locked_; }
  const std::vector<Message>& Messages() const { return messages_; }
  int64_t DelayedMs() const { return delayed_ms_; }
  int64_t PausedMs() const { return paused_ms_; }
  // Answers for the next message boxes, in order; after them a confirmation
  // gets No (Yes/No) or OK (OK/Cancel).
  void QueueAnswer(Answer a) { answers_.push_back(a); }
  // Runs at every Delay and event pump: where a test presses Esc.
  std::function<void()> on_events;

 protected:
  RunState& st_;

 private:
  BytesList log_;
  LogColor color_ = LogColor::Aqua;
  Bytes action_, down_;
  std::array<Bytes, 4> edits_;
  std::array<bool, 3> ticks_{true, true, true};
  bool web_names_ = false;
  bool locked_ = false;
  Bytes hyp_ = "htm";
  std::map<int, std::array<Bytes, 5>> grid_;
  std::vector<Message> messages_;
  std::deque<Answer> answers_;
  int64_t delayed_ms_ = 0;
  int64_t paused_ms_ = 0;
};

}  // namespace ls
