#include "run/parallel/copy_pass_workers.h"

#include <cerrno>

#include "platform/error.h"
#include "platform/fs.h"

namespace ls {
namespace {

// A large file wakes a worker at once; smaller ones wake one every few.
constexpr uint64_t kLargeFile = 64 * 1024;

struct CopyJob : OrderedPool::Job {
  CopyJob(ProgressView& shown, const std::atomic<bool>& never)
      : shown(shown), after(shown, never) {}

  void Run(unsigned) override {
    const bool copied = CopyBytes(in, out) && out.Close();
    const int cause = errno;
    in = FileHandle();  // closed now, not when shown
    out = FileHandle();
    if (!copied) throw PlatformError::UnableToWrite(dst, cause);
  }

  void Show() override {
    if (error) std::rethrow_exception(error);  // nothing after it is shown
    shown.AppendLog(line);
    after.Show();
  }

  ProgressView& shown;
  FileHandle in, out;
  Bytes dst, line;
  PageRecord after;  // what the walk showed after handing the copy over
};

}  // namespace

void CopyWorkers::Copy(FileHandle in, FileHandle out, uint64_t size, const Bytes& dst,
                       const Bytes& line) {
  // Queued before anything that may raise a failed copy's error: its file
  // is created already.
  auto job = std::make_unique<CopyJob>(shown_, never_);
  job->in = std::move(in);
  job->out = std::move(out);
  job->dst = dst;
  job->line = line;
  job->wake_now = size >= kLargeFile;
  held_ = &job->after;
  pool_.Add(std::move(job));
}

void CopyWorkers::AppendLog(const Bytes& line) { Sink().AppendLog(line); }
void CopyWorkers::SetStageLine(const Bytes& text) { Sink().SetStageLine(text); }
void CopyWorkers::SetCurrentActionLine(const Bytes& text) { Sink().SetCurrentActionLine(text); }

// Held like the lines, with the events handled at once: a stop request
// comes in through them.
void CopyWorkers::Delay(int32_t ms) {
  if (!pool_.Holding()) return shown_.Delay(ms);
  held_->Delay(ms);
  shown_.PumpEvents();
}

void CopyWorkers::UserPause(int32_t ms) {
  if (!pool_.Holding()) return shown_.UserPause(ms);
  held_->UserPause(ms);
  shown_.PumpEvents();
}

}  // namespace ls
