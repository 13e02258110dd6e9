#pragma once
// A view and a prompter without a screen: what a run shows kept in memory,
// no waiting, message boxes answered from a queue. The command-line program
// builds on it, and tests use it as their double.
#include <deque>
#include <functional>
#include <vector>

#include "state/prompter.h"
#include "state/run_view.h"

namespace ls {

class MemoryView : public RunView, public Prompter {
 public:
  void AppendLog(const Bytes& line) override { log_.push_back(line); }
  void SetStageLine(const Bytes& text) override { stage_ = text; }
  void SetCurrentActionLine(const Bytes& text) override { action_ = text; }
  // At once where nothing watches the events; a view built on this one
  // that shows the lines or waits takes the lines one by one.
  void ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) override;
  void Delay(int32_t ms) override;
  void PumpEvents() override;
  void UserPause(int32_t ms) override;

  void ShowFolders(const Bytes& source, const Bytes& dest) override;
  void ClearLog() override { log_.clear(); }
  bool WriteLog(FileHandle& out) override { return out.WriteAll(LogText()); }
  void SetLogColor(LogColor c) override { color_ = c; }
  void SetControlsLocked(bool locked) override { locked_ = locked; }

  Answer ShowMessage(MsgKind kind, const Bytes& text) override;

  // What tests look at and steer.
  struct Message {
    MsgKind kind;
    Bytes text;
    Answer answer;
  };
  const BytesList& LogLines() const { return log_; }
  Bytes LogText() const;  // as the log file gets it
  LogColor Color() const { return color_; }
  const Bytes& StageLine() const { return stage_; }
  const Bytes& CurrentActionLine() const { return action_; }
  // The folder fields as the run last showed them.
  const Bytes& SourceShown() const { return source_shown_; }
  const Bytes& DestShown() const { return dest_shown_; }
  bool Locked() const { return locked_; }
  const std::vector<Message>& Messages() const { return messages_; }
  int64_t DelayedMs() const { return delayed_ms_; }
  int64_t PausedMs() const { return paused_ms_; }
  // Answers for the next message boxes, in order; after them a confirmation
  // gets No (Yes/No) or OK (OK/Cancel).
  void QueueAnswer(Answer a) { answers_.push_back(a); }
  // Runs at every Delay and event pump: where a test presses Esc.
  std::function<void()> on_events;

 private:
  BytesList log_;
  LogColor color_ = LogColor::Aqua;
  Bytes stage_, action_;
  Bytes source_shown_, dest_shown_;
  bool locked_ = false;
  std::vector<Message> messages_;
  std::deque<Answer> answers_;
  int64_t delayed_ms_ = 0;
  int64_t paused_ms_ = 0;
};

}  // namespace ls
