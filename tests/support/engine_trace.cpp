/*
 * Notes log lines, captions, status lines and delays as text and then passes them on to
 * MemoryView, so that two runs can be compared entry by entry.
 */
#include "support/engine_trace.h"

#include "platform/cp1251.h"

namespace ls::test {

void TraceView::AppendLog(const Bytes& line) {
  trace.push_back("log " + cp1251::ToUtf8(line));
  MemoryView::AppendLog(line);
}

void TraceView::SetStageLine(const Bytes& text) {
  trace.push_back("action " + cp1251::ToUtf8(text));
  MemoryView::SetStageLine(text);
}

void TraceView::SetCurrentActionLine(const Bytes& text) {
  trace.push_back("down " + cp1251::ToUtf8(text));
  MemoryView::SetCurrentActionLine(text);
}

void TraceView::Delay(int32_t ms) {
  trace.push_back("delay " + std::to_string(ms));
  // Set before the delay is passed on, so the base call already runs with the stop requested.
  if (++delays == stop_at_delay) st_.StopFlag = true;
  MemoryView::Delay(ms);
}

}  // namespace ls::test
