#include "run/parallel/page_record.h"

#include <algorithm>
#include <cstdint>

namespace ls {
namespace {

// A sum of pauses as calls of at most INT32_MAX milliseconds each.
template <class Wait>
void InPieces(int64_t ms, Wait wait) {
  for (int64_t left = ms; left > 0; left -= INT32_MAX)
    wait(static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX)));
}

}  // namespace

PageRecord::Step& PageRecord::Between() {
  if (steps_.empty() || steps_.back().log) steps_.emplace_back();
  return steps_.back();
}

void PageRecord::AppendLog(const Bytes& line) {
  Step s;
  s.log = true;
  s.line = line;
  steps_.push_back(std::move(s));
}

void PageRecord::SetStageLine(const Bytes& text) {
  Step& s = Between();
  s.stage = true;
  s.stage_line = text;
}

void PageRecord::SetCurrentActionLine(const Bytes& text) {
  Step& s = Between();
  s.action = true;
  s.action_line = text;
}

// What the lines and pauses one by one would leave: the last line, the
// pauses' sum, and the stop request seen (it is never taken back).
void PageRecord::ShowActionLines(std::span<const Bytes* const> lines, int32_t ms) {
  if (lines.empty()) return;
  Step& s = Between();
  s.action = true;
  s.action_line = *lines.back();
  s.delay_ms += int64_t{ms} * static_cast<int64_t>(lines.size());
  PumpEvents();
}

void PageRecord::Delay(int32_t ms) {
  Between().delay_ms += ms;
  PumpEvents();
}

void PageRecord::UserPause(int32_t ms) {
  Between().pause_ms += ms;
  PumpEvents();
}

void PageRecord::PumpEvents() {
  if (stop_.load(std::memory_order_relaxed)) stopped_ = true;
}

void PageRecord::Show() const {
  for (const Step& s : steps_) {
    if (s.log) {
      shown_.AppendLog(s.line);
      continue;
    }
    if (s.stage) shown_.SetStageLine(s.stage_line);
    if (s.action) shown_.SetCurrentActionLine(s.action_line);
    InPieces(s.delay_ms, [this](int32_t ms) { shown_.Delay(ms); });
    InPieces(s.pause_ms, [this](int32_t ms) { shown_.UserPause(ms); });
  }
}

}  // namespace ls
