// Stage 2's engine on (a) link-dense HTML, (b) Cyrillic prose with few
// links and (c) a page of nothing but row sources, beside a plain copy of
// the same bytes into three files (the floor) and beside Perl doing the
// same work. The outputs of the engine and of Perl are compared byte for
// byte before anything is timed. Prints the ratios at the end. A last row
// runs the engine alone on a thousand pages of 1 KB (the start of a site's
// page: its menu of links), where what a page costs beside its bytes
// shows. Last, for each page the engine ran on, rounds that time the
// engine and Perl back to back, and the median of their ratios.
//
//   engine_bench [--size=MIB] [--pairs=ROUNDS] [benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "bench/bench_data.h"
#include "platform/cp1251.h"
#include "platform/file_handle.h"
#include "run/engine/koi8r.h"
#include "run/engine/markup_engine.h"
#include "state/memory_view.h"

namespace ls::bench {
namespace {

struct Input {
  std::string key, title;
  std::string path;
  size_t size = 0;
  Bytes page;
};

// Many small pages, read from memory and written to nothing: what a page
// costs the engine beside its bytes (its buffers, its status lines), with
// no files to open.
struct SmallPages {
  static constexpr size_t kCount = 1000, kSize = 1024;
  BytesList pages;
  size_t bytes = 0;
};

class MemorySource : public PageSource {
 public:
  explicit MemorySource(BytesView page) : page_(page) {}
  ssize_t Read(char* buf, size_t n) override {
    n = std::min(n, page_.size() - at_);
    std::memcpy(buf, page_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }

 private:
  BytesView page_;
  size_t at_ = 0;
};

class NullSink : public VariantSink {
 public:
  bool Write(BytesView) override { return true; }
};

// Everything the benchmarks share, made once in main.
struct Setup {
  std::filesystem::path dir;
  RunState st;
  std::unique_ptr<MarkupMatcher> matcher;         // the best build this processor runs
  std::unique_ptr<MarkupMatcher> scalar_matcher;  // the plain C++ build
  RunRequest req;
  std::unique_ptr<MemoryView> view;
  std::string table_file;
  std::vector<Input> inputs;
  SmallPages small;

  std::string Out(const std::string& who, char v) const {
    return (dir / (who + "_" + v + ".htm")).string();
  }
};

void WriteBytes(const std::string& path, BytesView data) {
  FileHandle f(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!f || !f.WriteAll(data)) throw std::runtime_error("cannot write " + path);
}

Bytes ReadBytes(const std::string& path) {
  FileHandle f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  Bytes data;
  char buf[1 << 16];
  for (ssize_t n; f && (n = f.Read(buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
  return data;
}

std::string Hex(BytesView s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : s) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// The table for markup.pl: the two byte maps, then the rows.
std::string PerlTable(const RunState& st) {
  Bytes lower, koi;
  for (int c = 0; c < 256; ++c) {
    lower += static_cast<char>(cp1251::Lower(static_cast<unsigned char>(c)));
    // tr maps byte to byte: a character reference keeps its byte here (the
    // pages hold none of those bytes).
    const BytesView form = Win1251ToKoi8r(static_cast<unsigned char>(c));
    koi += form.size() == 1 ? form[0] : static_cast<char>(c);
  }
  std::string text = Hex(lower) + "\n" + Hex(koi) + "\n";
  for (const MarkupRow& r : st.Markup)
    text += Hex(r.src) + " " + Hex(r.trn) + " " + Hex(r.koi) + " " + Hex(r.mac) + "\n";
  return text;
}

void RunEngine(Setup& s, const Input& in, MarkupMatcher& m) {
  FileCopyAndReplaceMarkup(s.st, s.req, *s.view, m, in.path, s.Out("engine", 't'),
                           s.Out("engine", 'k'), s.Out("engine", 'm'));
}

void RunSmallPages(Setup& s, MarkupMatcher& m) {
  NullSink sinks[3];
  VariantTargets targets;
  for (size_t v = 0; v < 3; ++v) {
    targets[v].ticked = true;
    targets[v].path = s.Out("small", "tkm"[v]);
    targets[v].sink = &sinks[v];
  }
  for (const Bytes& page : s.small.pages) {
    MemorySource src(page);
    CopyAndReplace(RunContext(s.st, *s.view), m, src, "page.htm", targets, nullptr);
  }
}

// The floor: the same bytes read once and written to three files, in the
// engine's chunk size.
void RunCopy(Setup& s, const Input& in) {
  FileHandle src(::open(in.path.c_str(), O_RDONLY | O_CLOEXEC));
  FileHandle out[3];
  for (int v = 0; v < 3; ++v)
    out[v] = FileHandle(
        ::open(s.Out("copy", "tkm"[v]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  static char buf[64 * 1024];
  for (ssize_t n; (n = src.Read(buf, sizeof buf)) > 0;)
    for (FileHandle& f : out) f.WriteAll({buf, static_cast<size_t>(n)});
}

// Perl's own CPU seconds for the page.
double RunPerl(Setup& s, const Input& in) {
  const std::string cmd = "perl " + std::string(LINGSITE_BENCH_DIR) + "/markup.pl '" +
                          s.table_file + "' '" + in.path + "' '" + s.Out("perl", 't') + "' '" +
                          s.Out("perl", 'k') + "' '" + s.Out("perl", 'm') + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
  double seconds = -1;
  if (!p || std::fscanf(p.get(), "%lf", &seconds) != 1)
    throw std::runtime_error("perl failed: " + cmd);
  return seconds;
}

double ThreadSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The engine's CPU seconds for the page (a thread's, as the benchmarks
// count them), the mean of a few runs: one is short beside Perl's.
double EngineSeconds(Setup& s, const Input& in) {
  constexpr int kRuns = 3;
  const double start = ThreadSeconds();
  for (int i = 0; i < kRuns; ++i) RunEngine(s, in, *s.matcher);
  return (ThreadSeconds() - start) / kRuns;
}

// The rows above time the engine and Perl minutes apart, and this machine
// changes speed between them. Here each round times the two back to back,
// the order alternating, and keeps Perl's time over the engine's.
struct PairedRatios {
  double engine_mb = 0, perl_mb = 0;  // the medians, MB/s of source
  double median = 0, low = 0, high = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

PairedRatios Paired(Setup& s, const Input& in, int rounds) {
  std::vector<double> engine, perl, ratios;
  for (int r = 0; r < rounds; ++r) {
    double e = 0, p = 0;
    if (r % 2 == 0) {
      e = EngineSeconds(s, in);
      p = RunPerl(s, in);
    } else {
      p = RunPerl(s, in);
      e = EngineSeconds(s, in);
    }
    const double mb = static_cast<double>(in.size) / 1e6;
    engine.push_back(mb / e);
    perl.push_back(mb / p);
    ratios.push_back(p / e);
  }
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  return {Median(engine), Median(perl), Median(ratios), *low, *high};
}

// The outputs must agree before either is timed.
bool SameOutputs(Setup& s, const Input& in, MarkupMatcher& m) {
  RunEngine(s, in, m);
  RunPerl(s, in);
  bool same = true;
  for (const char v : {'t', 'k', 'm'}) {
    const Bytes e = ReadBytes(s.Out("engine", v)), p = ReadBytes(s.Out("perl", v));
    if (e == p) continue;
    size_t at = 0;
    while (at < e.size() && at < p.size() && e[at] == p[at]) ++at;
    std::fprintf(stderr, "%s: variant %c differs at byte %zu (engine %zu bytes, perl %zu bytes)\n",
                 in.key.c_str(), v, at, e.size(), p.size());
    same = false;
  }
  return same;
}

void Register(Setup& s) {
  benchmark::RegisterBenchmark("pages-1k/engine", [&s](benchmark::State& state) {
    for (auto _ : state) RunSmallPages(s, *s.matcher);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.small.bytes));
  });
  for (const Input& in : s.inputs) {
    const auto bytes = static_cast<int64_t>(in.size);
    benchmark::RegisterBenchmark(("engine/" + in.key).c_str(),
                                 [&s, &in, bytes](benchmark::State& state) {
                                   for (auto _ : state) RunEngine(s, in, *s.matcher);
                                   state.SetBytesProcessed(state.iterations() * bytes);
                                 });
    benchmark::RegisterBenchmark(("scalar/" + in.key).c_str(),
                                 [&s, &in, bytes](benchmark::State& state) {
                                   for (auto _ : state) RunEngine(s, in, *s.scalar_matcher);
                                   state.SetBytesProcessed(state.iterations() * bytes);
                                 });
    for (const auto& [name, m] : {std::pair{"filter/", s.matcher.get()},
                                  std::pair{"scalar-filter/", s.scalar_matcher.get()}})
      benchmark::RegisterBenchmark(
          (name + in.key).c_str(), [&in, m = m, bytes](benchmark::State& state) {
            std::vector<uint32_t> out;
            const auto* p = reinterpret_cast<const unsigned char*>(in.page.data());
            for (auto _ : state) {
              out.clear();
              m->FindCandidates(p, 0, in.page.size(), in.page.size(), out);
              benchmark::DoNotOptimize(out.data());
            }
            state.SetBytesProcessed(state.iterations() * bytes);
          });
    benchmark::RegisterBenchmark(("copy/" + in.key).c_str(),
                                 [&s, &in, bytes](benchmark::State& state) {
                                   for (auto _ : state) RunCopy(s, in);
                                   state.SetBytesProcessed(state.iterations() * bytes);
                                 });
    benchmark::RegisterBenchmark(("perl/" + in.key).c_str(), [&s, &in,
                                                              bytes](benchmark::State& state) {
      for (auto _ : state) state.SetIterationTime(RunPerl(s, in));
      state.SetBytesProcessed(state.iterations() * bytes);
    })->UseManualTime();
  }
}

// Prints as usual and keeps every benchmark's throughput for the ratios:
// the median of the repetitions (--benchmark_repetitions=N), else the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> mb_per_s;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto it = r.counters.find("bytes_per_second");
      if (it == r.counters.end()) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && !medians_.count(r.run_name.function_name)))
        mb_per_s[r.run_name.function_name] = it->second.value / 1e6;
      if (median) medians_.insert(r.run_name.function_name);
    }
  }

 private:
  std::set<std::string> medians_;
};

void PrintRatios(const Setup& s, const std::map<std::string, double>& mb) {
  const auto get = [&](const std::string& name) {
    const auto it = mb.find(name);
    return it == mb.end() ? 0.0 : it->second;
  };
  std::printf("\nengine: the %s build; scalar: the plain C++ build\n",
              SimdPathName(s.matcher->Simd()));
  std::printf("%-34s %8s %8s %8s %8s %12s %12s %12s\n", "page (CPU time, MB/s of source)", "engine",
              "scalar", "copy", "perl", "engine/perl", "scalar/perl", "engine/copy");
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  for (const Input& in : s.inputs) {
    const double e = get("engine/" + in.key), sc = get("scalar/" + in.key),
                 c = get("copy/" + in.key), p = get("perl/" + in.key);
    std::printf("%-34s %8.1f %8.1f %8.1f %8.1f %11.1fx %11.1fx %11.2fx\n", in.title.c_str(), e, sc,
                c, p, ratio(e, p), ratio(sc, p), ratio(e, c));
  }
  if (const double small = get("pages-1k/engine"); small > 0)
    std::printf(
        "%zu pages of %zu bytes, memory to memory: %.1f MB/s, %.2f us a page\n",
        s.small.pages.size(), SmallPages::kSize, small,
        static_cast<double>(s.small.bytes) / small / static_cast<double>(s.small.pages.size()));
  const double a = get("engine/a"), c = get("engine/c");
  if (a > 0 && c > 0) std::printf("match-dense (c) / link-dense (a), engine: %.2f\n", c / a);
}

// For the pages the engine ran on.
void PrintPaired(Setup& s, const std::map<std::string, double>& mb, int rounds) {
  if (rounds <= 0) return;
  bool header = false;
  for (const Input& in : s.inputs) {
    if (!mb.count("engine/" + in.key)) continue;
    if (!header) {
      std::printf(
          "\npaired: %d rounds a page, engine (%s) and perl back to back, the order "
          "alternating; CPU time\n%-34s %8s %8s %12s %15s\n",
          rounds, SimdPathName(s.matcher->Simd()), "page (medians, MB/s of source)", "engine",
          "perl", "engine/perl", "lowest-highest");
      header = true;
    }
    const PairedRatios r = Paired(s, in, rounds);
    std::printf("%-34s %8.1f %8.1f %11.1fx %7.1f-%.1fx\n", in.title.c_str(), r.engine_mb, r.perl_mb,
                r.median, r.low, r.high);
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace ls::bench

int main(int argc, char** argv) {
  using namespace ls::bench;
  size_t mib = 8;
  int pairs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--size=", 7) == 0) mib = std::stoul(argv[i] + 7);
    if (std::strncmp(argv[i], "--pairs=", 8) == 0) pairs = std::stoi(argv[i] + 8);
  }
  benchmark::Initialize(&argc, argv);

  Setup s;
  std::string tmpl = (std::filesystem::temp_directory_path() / "lingsite-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  s.dir = tmpl;
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() { std::filesystem::remove_all(dir); }
  } cleanup{s.dir};

  FillTable(s.st, PageNames(970));
  s.matcher = std::make_unique<ls::MarkupMatcher>(s.st.Markup);
  s.scalar_matcher = std::make_unique<ls::MarkupMatcher>(s.st.Markup);
  s.scalar_matcher->SetSimd(ls::SimdPath::kScalar);
  s.view = std::make_unique<ls::MemoryView>();
  s.table_file = (s.dir / "table.hex").string();
  WriteBytes(s.table_file, PerlTable(s.st));
  std::mt19937 rng(1);
  const size_t size = mib << 20;
  const std::pair<const char*, ls::Bytes> pages[] = {
      {"(a) link-dense HTML", LinkDenseHtml(s.st, size, rng)},
      {"(b) Cyrillic prose, few links", CyrillicProse(s.st, size, rng)},
      {"(c) match-dense", MatchDense(s.st, size, rng)}};
  for (const auto& [title, page] : pages) {
    Input in{std::string(1, "abc"[s.inputs.size()]), title,
             (s.dir / ("page_" + std::to_string(s.inputs.size()) + ".htm")).string(), page.size(),
             page};
    WriteBytes(in.path, page);
    s.inputs.push_back(in);
  }
  for (size_t i = 0; i < SmallPages::kCount; ++i) {
    s.small.pages.push_back(SitePage(s.st, SmallPages::kSize, rng).substr(0, SmallPages::kSize));
    s.small.bytes += s.small.pages.back().size();
  }
  std::printf("table: %zu rows; pages of %zu MiB\n", s.st.Markup.Size(), mib);
  for (const Input& in : s.inputs)
    if (!SameOutputs(s, in, *s.matcher) || !SameOutputs(s, in, *s.scalar_matcher)) return 1;
  std::printf("engine and perl outputs are byte-identical on all pages\n");

  Register(s);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(s, reporter.mb_per_s);
  PrintPaired(s, reporter.mb_per_s, pairs);
  benchmark::Shutdown();
  return 0;
}
