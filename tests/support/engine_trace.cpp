#include "support/engine_trace.h"

#include "platform/cp1251.h"

namespace ls::test {

void TraceWindow::AppendLog(const Bytes& line) {
  trace.push_back("log " + cp1251::ToUtf8(line));
  MemoryWindow::AppendLog(line);
}

void TraceWindow::SetStageLine(const Bytes& text) {
  trace.push_back("action " + cp1251::ToUtf8(text));
  MemoryWindow::SetStageLine(text);
}

void TraceWindow::SetCurrentActionLine(const Bytes& text) {
  trace.push_back("down " + cp1251::ToUtf8(text));
  MemoryWindow::SetCurrentActionLine(text);
}

void TraceWindow::Delay(int32_t ms) {
  trace.push_back("delay " + std::to_string(ms));
  if (++delays == stop_at_delay) st_.StopFlag = true;
  MemoryWindow::Delay(ms);
}

}  // namespace ls::test
