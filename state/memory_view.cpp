/*
 * Records what a run shows in members and sums the waits it asks for without sleeping; both kinds
 * of wait, like a non-empty batch of action lines, end in PumpEvents, which gives the on_events
 * hook its turn.
 */
#include "state/memory_view.h"

#include "platform/text_lines.h"

namespace ls {

Bytes MemoryView::LogText() const { return JoinList(log_); }

void MemoryView::Delay(int32_t ms) {
  delayed_ms_ += ms;
  PumpEvents();
}

void MemoryView::ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) {
  if (on_events) return RunView::ShowActionLines(lines, ms);  // a test looks at each
  if (lines.empty()) return;
  action_ = *lines.back();
  delayed_ms_ += int64_t{ms} * static_cast<int64_t>(lines.size());
  PumpEvents();
}

void MemoryView::PumpEvents() {
  if (on_events) on_events();
}

void MemoryView::UserPause(int32_t ms) {
  paused_ms_ += ms;
  PumpEvents();
}

void MemoryView::ShowFolders(const Bytes& source, const Bytes& dest) {
  source_shown_ = source;
  dest_shown_ = dest;
}

Answer MemoryView::ShowMessage(MsgKind kind, const Bytes& text) {
  Answer a = kind == MsgKind::ConfirmYesNo ? Answer::No : Answer::Ok;
  // Warnings and errors take nothing from the queue, so a queued answer waits for the next
  // confirmation.
  if (!answers_.empty() && (kind == MsgKind::ConfirmYesNo || kind == MsgKind::ConfirmOkCancel)) {
    a = answers_.front();
    answers_.pop_front();
  }
  messages_.push_back({kind, text, a});
  return a;
}

}  // namespace ls
