/*
 * Holds a window's controls as plain values. Waits are added up instead of slept, and each one
 * pumps events so that the on_events hook can act in mid-run. Edits also write through to the
 * shared RunState, so the two change together.
 */
#include "state/memory_window.h"

#include "platform/text_lines.h"
#include "state/edit_handlers.h"

namespace ls {

Bytes MemoryWindow::LogText() const { return JoinList(log_); }

void MemoryWindow::Delay(int32_t ms) {
  delayed_ms_ += ms;
  PumpEvents();
}

void MemoryWindow::ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) {
  if (on_events) return Window::ShowActionLines(lines, ms);  // a test looks at each
  if (lines.empty()) return;
  down_ = *lines.back();
  // Three lines at 50 ms add 150, the sum the line-by-line path reaches through Delay.
  delayed_ms_ += int64_t{ms} * static_cast<int64_t>(lines.size());
  PumpEvents();
}

void MemoryWindow::PumpEvents() {
  if (on_events) on_events();
}

void MemoryWindow::UserPause(int32_t ms) {
  paused_ms_ += ms;
  PumpEvents();
}

Answer MemoryWindow::ShowMessage(MsgKind kind, const Bytes& text) {
  Answer a = kind == MsgKind::ConfirmYesNo ? Answer::No : Answer::Ok;
  if (!answers_.empty() && (kind == MsgKind::ConfirmYesNo || kind == MsgKind::ConfirmOkCancel)) {
    a = answers_.front();
    answers_.pop_front();
  }
  messages_.push_back({kind, text, a});
  return a;
}

void MemoryWindow::SetEditText(Edit e, const Bytes& text) {
  Bytes& edit = edits_[static_cast<int>(e)];
  switch (e) {
    case Edit::Source:
      ChangeFolderField(text, st_.SourceDir, st_.SourceTyped);
      // Read back after the handler has run: the edit shows the folder as the state holds it,
      // which may differ from the text passed in.
      edit = st_.SourceDir;
      break;
    case Edit::Dest:
      ChangeFolderField(text, st_.DestDir, st_.DestTyped);
      edit = st_.DestDir;
      break;
    case Edit::StartPage: st_.StartPage = edit = text; break;
    case Edit::Seq: st_.SeqName = edit = text; break;
  }
}

Bytes MemoryWindow::GridCell(int col, int row) const {
  const auto it = grid_.find(row);
  if (it == grid_.end() || col < 0 || col > 4) return {};
  return it->second[static_cast<size_t>(col)];
}

void MemoryWindow::SetGridCell(int col, int row, const Bytes& text) {
  if (col < 0 || col > 4 || row < 0) return;
  // The first write to a row creates its five empty cells; GridCell uses find so that reading
  // creates none.
  grid_[row][static_cast<size_t>(col)] = text;
}

}  // namespace ls
