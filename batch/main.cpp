// lingsite-batch: what pressing Create does, without windows.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "batch/batch_view.h"
#include "batch/options.h"
#include "driver/driver.h"
#include "platform/app_dirs.h"
#include "platform/cp1251.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/text_lines.h"
#include "settings/config.h"

namespace {

constexpr char kVersion[] = "lingsite-batch " LINGSITE_VERSION "\n";

// The only state a signal handler may touch.
volatile std::sig_atomic_t g_interrupted = 0;

// The first Ctrl-C asks for a stop, honoured as Esc is in the window (a
// translator command runs to its end in its own process group); the second
// ends the program at once, and the command it waits for.
void OnInterrupt(int) {
  if (g_interrupted) {
    if (const pid_t group = ls::RunningChildGroup()) ::kill(-group, SIGTERM);
    ::_exit(130);
  }
  g_interrupted = 1;
}

// The settings as the options override them.
void ApplyOptions(const ls::batch::Options& o, ls::Settings& s) {
  if (o.source) s.Source = ls::TakeFolder(*o.source);
  if (o.dest) s.Dest = ls::TakeFolder(*o.dest);
  if (o.start) s.StartPage = *o.start;
  if (o.seq) s.SeqName = *o.seq;
  if (o.variants) {
    const std::string& v = *o.variants;
    s.Variants = {v.find('t') != std::string::npos, v.find('k') != std::string::npos,
                  v.find('m') != std::string::npos};
  }
  if (o.web_names) s.WebNames = *o.web_names;
  if (o.ext) {  // a line of the list for each comma-separated entry
    ls::BytesList lines;
    size_t start = 0;
    for (size_t k; (k = o.ext->find(',', start)) != ls::Bytes::npos; start = k + 1)
      lines.push_back(o.ext->substr(start, k - start));
    lines.push_back(o.ext->substr(start));
    s.Extensions = ls::MultiLineText(lines);
  }
}

int ExitCode(ls::RunOutcome outcome, uint32_t failures) {
  switch (outcome) {
    case ls::RunOutcome::Completed: return failures ? 4 : 0;
    case ls::RunOutcome::Refused: return 1;
    case ls::RunOutcome::Stopped: return 130;
  }
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto opts = ls::batch::ParseOptions(argc, argv, &error);
  if (!opts) {
    std::fprintf(stderr, "lingsite-batch: %s\nTry 'lingsite-batch --help'.\n", error.c_str());
    return 2;
  }
  if (opts->help) return std::fputs(ls::batch::kUsage, stdout), 0;
  if (opts->version) return std::fputs(kVersion, stdout), 0;

  // On a terminal, and in a paced run, the log is read as it comes; into a
  // pipe or a file a write per line cost a quarter of a run. Whatever goes
  // to standard error, and whatever a child prints, comes after the log
  // lines before it (EndProgress, and the launcher flushes).
  const bool watched = ::isatty(STDOUT_FILENO) == 1 || opts->pace;
  std::setvbuf(stdout, nullptr, watched ? _IOLBF : _IOFBF, size_t{1} << 16);
  // Every page takes and gives back the engine's buffers (a few hundred KB);
  // handed back to the system each time, they came back as fresh pages to
  // be faulted in and zeroed: a fifth of a run on large pages. Freed memory
  // up to this much stays with the program.
  ::mallopt(M_TRIM_THRESHOLD, 16 << 20);
  ls::RunState st;
  st.Dirs = ls::FindAppDirs(ls::ProgramDir());
  st.IniName = opts->ini ? *opts->ini : st.Dirs.settings + "lingsite.ini";
  const ls::batch::Console console{opts->quiet, opts->pace, opts->clean,
                                   ::isatty(STDERR_FILENO) == 1};
  ls::batch::BatchView view(st, console, g_interrupted);
  std::signal(SIGINT, OnInterrupt);
  try {
    ls::Settings settings = ls::ReadConfig(st);
    ApplyOptions(*opts, settings);
    ls::RunRequest req = ls::MakeRequest(settings);
    // The pauses of --pace are the desktop program's, which has one thread.
    req.Workers = opts->pace   ? 1
                  : opts->jobs ? opts->jobs
                               : std::max(1u, std::thread::hardware_concurrency());
    const ls::RunOutcome outcome = ls::StartCreateClick(st, req, view, view);
    view.EndProgress();
    if (outcome == ls::RunOutcome::Stopped) std::fputs("Stopped on request.\n", stderr);
    if (outcome == ls::RunOutcome::Completed && st.FailureCount > 0)
      std::fprintf(stderr, "Completed with %u logged failure%s (see the action log).\n",
                   st.FailureCount, st.FailureCount == 1 ? "" : "s");
    return ExitCode(outcome, st.FailureCount);
  } catch (const ls::PlatformError& e) {
    view.EndProgress();
    std::fprintf(stderr, "Error: %s\n", ls::cp1251::ToUtf8(e.WithCause()).c_str());
    return 3;
  }
}
