/*
 * Turns the run's view calls into terminal output. Texts go first to MemoryView or the log spool,
 * which keep them, and then to standard output or standard error. Both streams may share one
 * screen, so the progress line is erased before a log line or message appears, and standard output
 * is flushed before standard error is written. Ctrl-C only raises a flag; PumpEvents carries it
 * into the run state.
 */
#include "batch/batch_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/cp1251.h"

namespace ls::batch {
namespace {

// A CR LF pair becomes one LF, and so does a lone CR: "a\r\nb\rc" gives "a\nb\nc". A CR left in
// would send the cursor back over text already printed.
std::string ForTerminal(BytesView text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' ? '\n' : text[i];
  }
  return cp1251::ToUtf8(out);
}

size_t TerminalWidth() {
  winsize ws{};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
}

const char* AnswerName(Answer a) {
  switch (a) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
  }
  return "";
}

}  // namespace

void BatchView::AppendLog(const Bytes& line) {
  // Kept before the quiet test, so a quiet run still has its full log for WriteLog.
  log_.Append(line);
  if (console_.quiet) return;
  if (progress_shown_) EndProgress();
  std::fputs(ForTerminal(line).c_str(), stdout);
  std::fputc('\n', stdout);
}

void BatchView::SetStageLine(const Bytes& text) {
  MemoryView::SetStageLine(text);
  DrawProgress();
}

void BatchView::SetCurrentActionLine(const Bytes& text) {
  MemoryView::SetCurrentActionLine(text);
  DrawProgress();
}

// One by one where the progress line shows them or --pace waits after
// each; else at once.
void BatchView::ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) {
  if (console_.progress || console_.pace) return ProgressView::ShowActionLines(lines, ms);
  MemoryView::ShowActionLines(lines, ms);
}

void BatchView::Delay(int32_t ms) {
  MemoryView::Delay(ms);
  if (console_.pace) Wait(ms);
}

// The sequence's own pause is kept with or without --pace.
void BatchView::UserPause(int32_t ms) {
  MemoryView::UserPause(ms);
  Wait(ms);
}

// Sleeping in 10 ms slices lets Ctrl-C end a long wait early. The pump runs even when ms is 0.
void BatchView::Wait(int32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!interrupted_ && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  PumpEvents();
}

void BatchView::PumpEvents() {
  MemoryView::PumpEvents();
  if (interrupted_) st_.StopFlag = true;
  if (progress_due_) DrawProgress();
}

Answer BatchView::ShowMessage(MsgKind kind, const Bytes& text) {
  if (kind == MsgKind::ConfirmYesNo) QueueAnswer(console_.clean ? Answer::Yes : Answer::No);
  const Answer a = MemoryView::ShowMessage(kind, text);
  EndProgress();
  const char* label = kind == MsgKind::Warning ? "Warning: "
                      : kind == MsgKind::Error ? "Error: "
                                               : "Confirm: ";
  std::string out = label + ForTerminal(text);
  if (kind == MsgKind::ConfirmYesNo || kind == MsgKind::ConfirmOkCancel)
    out += std::string(out.back() == '\n' ? "" : "\n") + "-> " + AnswerName(a);
  if (out.back() != '\n') out += '\n';
  std::fputs(out.c_str(), stderr);
  return a;
}

void BatchView::DrawProgress() {
  if (!console_.progress) return;
  const auto now = std::chrono::steady_clock::now();
  progress_due_ = now - last_draw_ < std::chrono::milliseconds(50);
  if (progress_due_) return;
  last_draw_ = now;
  std::fflush(stdout);
  std::string line = ForTerminal(StageLine());
  if (!CurrentActionLine().empty()) line += " | " + ForTerminal(CurrentActionLine());
  // Cut to the terminal's width, counting characters rather than bytes.
  const size_t width = TerminalWidth() - 1;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls on
  // a lead byte. At 80 columns, 79 characters stay; the free last column keeps the line from
  // wrapping, which a CR could not undo.
  size_t chars = 0, cut = line.size();
  for (size_t i = 0; i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && ++chars > width) {
      cut = i;
      break;
    }
  std::fprintf(stderr, "\r%s\x1b[K", line.substr(0, cut).c_str());
  std::fflush(stderr);
  progress_shown_ = true;
}

void BatchView::EndProgress() {
  // Flushed even when no progress line is shown, because callers go on to write to standard error.
  std::fflush(stdout);
  if (!progress_shown_) return;
  std::fputs("\r\x1b[K", stderr);
  progress_shown_ = false;
}

}  // namespace ls::batch
