// The engine against the literal byte loop on generated tables and pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "run/passes/replace_pass.h"
#include "support/engine_trace.h"
#include "support/reference_engine.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::LoopCase;
using test::LoopResult;

// Tables and pages over a small alphabet of case pairs (Latin, Cyrillic,
// Ё/ё, Ђ/ђ), digits and the bytes that end a run or start a URL, so that
// rows overlap and match often, touch other names and stand in links.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool OneIn(size_t n) { return Pick(n) == 0; }

  Bytes Letters(size_t n) {
    static constexpr char kAlphabet[] = "aAbBz.\xE0\xC0\xFF\xDF\xB8\xA8\x80\x90 \"/:_1=";
    Bytes out;
    for (size_t i = 0; i < n; ++i) out += kAlphabet[Pick(sizeof kAlphabet - 1)];
    return out;
  }

  Bytes FlipCase(BytesView s) {
    Bytes out(s);
    for (char& c : out) {
      const auto b = static_cast<unsigned char>(c);
      c = static_cast<char>(OneIn(2) ? cp1251::Upper(b) : cp1251::Lower(b));
    }
    return out;
  }

  std::vector<MarkupRow> Rows() {
    std::vector<MarkupRow> rows(Pick(12));
    for (size_t i = 0; i < rows.size(); ++i) {
      Bytes src = Letters(1 + Pick(5));
      if (i > 0) {
        const Bytes& earlier = rows[Pick(i)].src;
        switch (Pick(8)) {
          case 0:
            src = earlier.substr(0, Pick(earlier.size() + 1));
            break;                                              // a prefix, maybe empty
          case 1: src = earlier + Letters(1 + Pick(3)); break;  // a longer row
          case 2: src = FlipCase(earlier); break;               // the same source
          case 3: src = Letters(OneIn(2) ? 255 : 256); break;
          default: break;
        }
      }
      rows[i] = {src, Replacement(), Replacement(), Replacement()};
      if (OneIn(2)) rows[i].kind = RowKind::FileName;
    }
    return rows;
  }

  Bytes Page(const std::vector<MarkupRow>& rows, size_t pieces) {
    Bytes page;
    for (size_t k = 0; k < pieces; ++k) {
      if (OneIn(8)) {
        static constexpr const char* kUrlStarts[] = {"http://", "//", "\"", "ftp:x/", "a b:"};
        page += kUrlStarts[Pick(std::size(kUrlStarts))];
      } else if (rows.empty() || OneIn(3)) {
        page += Letters(Pick(6));
      } else {
        const Bytes& src = rows[Pick(rows.size())].src;
        page += FlipCase(OneIn(5) ? src.substr(0, Pick(src.size() + 1)) : src);
      }
      if (OneIn(20)) page += static_cast<char>(Pick(256));
    }
    return page;
  }

 private:
  Bytes Replacement() { return OneIn(4) ? Bytes() : Letters(Pick(4)); }

  std::mt19937 rng_;
};

void ExpectSame(const LoopResult& engine, const LoopResult& reference) {
  for (size_t v = 0; v < 3; ++v) EXPECT_EQ(engine.out[v], reference.out[v]) << "variant " << v;
  EXPECT_EQ(engine.trace, reference.trace);
  EXPECT_EQ(engine.stopped, reference.stopped);
}

TEST(EngineDiff, MatchesTheLiteralLoopOnGeneratedPages) {
  for (uint32_t seed = 1; seed <= 600 && !::testing::Test::HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    LoopCase c;
    c.rows = gen.Rows();
    c.page = gen.Page(c.rows, gen.Pick(60));
    for (bool& t : c.ticked) t = !gen.OneIn(4);
    if (gen.OneIn(3)) c.read_sizes = {1 + gen.Pick(300), 1 + gen.Pick(3)};
    if (gen.OneIn(4)) c.stop_at_delay = 1 + static_cast<int>(gen.Pick(8));
    if (!c.rows.empty() && gen.OneIn(4)) {  // the start page, named like a row
      const Bytes name = cp1251::AsciiUpper(c.rows[gen.Pick(c.rows.size())].src);
      c.src_path = "/site/" + name;
      c.start_page = "/SITE/" + gen.FlipCase(name);
    }
    const LoopResult reference = test::RunReferenceLoop(c);
    for (const SimdPath simd : RunnableSimdPaths()) {
      SCOPED_TRACE(SimdPathName(simd));
      c.simd = simd;
      ExpectSame(test::RunEngineLoop(c), reference);
    }
  }
}

// One matcher for a run of pages, as a run keeps it with the byte loop's
// buffers and status lines: each page comes out as it would alone, whatever
// the pages before it matched, were named, ticked or stopped at.
TEST(EngineDiff, OneMatcherForPageAfterPage) {
  for (uint32_t seed = 1; seed <= 40 && !::testing::Test::HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    std::vector<MarkupRow> rows = gen.Rows();
    rows.push_back({gen.Letters(1 + gen.Pick(4)), "T", "K", "M"});
    RunState st;
    test::SetMarkupTable(st, rows);
    for (const SimdPath simd : RunnableSimdPaths()) {
      SCOPED_TRACE(SimdPathName(simd));
      MarkupMatcher matcher(st.Markup);
      matcher.SetSimd(simd);
      for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        LoopCase c;
        c.rows = rows;
        c.page = gen.Page(rows, gen.Pick(60));
        for (bool& t : c.ticked) t = !gen.OneIn(4);
        if (gen.OneIn(4)) c.stop_at_delay = 1 + static_cast<int>(gen.Pick(8));
        for (size_t v = 0; v < 3; ++v)
          c.target_paths[v] = Cat("/out/p", std::to_string(page), "_", Bytes(1, "tkm"[v]), ".htm");
        ExpectSame(test::RunEngineLoop(c, &matcher), test::RunReferenceLoop(c));
      }
    }
  }
}

// The memo of rows found by the bytes that decided them: a page repeats a
// long source, then holds it again with one byte changed, at every place in
// turn; each changed copy must be walked anew, not taken for the source.
TEST(EngineDiff, RememberedRowsAreTakenOnlyForTheSameBytes) {
  const Bytes src = "0123456789abcdefghijklmnopqrstuvwxyz0123";
  LoopCase c;
  c.rows = {{src, "S", "", "s"}, {src.substr(0, 9), "P", "p", ""}};
  for (size_t at = 0; at < src.size(); ++at) {
    Bytes changed = src;
    changed[at] = '!';
    c.page += Cat(src, " ", changed, " ", src, "\n");
  }
  const LoopResult reference = test::RunReferenceLoop(c);
  for (const SimdPath simd : RunnableSimdPaths()) {
    SCOPED_TRACE(SimdPathName(simd));
    c.simd = simd;
    ExpectSame(test::RunEngineLoop(c), reference);
  }
}

// Long sources across the engine's read chunks and at the page's end: one
// starts `back` bytes before each of the first two chunk ends.
TEST(EngineDiff, SourcesAcrossChunksAndAtTheEnd) {
  Generator gen(7);
  const Bytes long_src = gen.Letters(255);
  const std::vector<MarkupRow> rows = {// 'q' and '!' are not in the generator's alphabet
                                       {"q!", "1", "", "3"},
                                       {long_src, "L", "K", ""},
                                       {long_src.substr(0, 254) + "q", "Q", "", ""}};
  for (const size_t back : {0, 1, 2, 3, 128, 253, 254, 255, 256}) {
    SCOPED_TRACE("back " + std::to_string(back));
    LoopCase c;
    c.rows = rows;
    for (const size_t chunk_end : {65536, 2 * 65536}) {
      c.page += Bytes(chunk_end - back - c.page.size(), 'z');
      c.page += gen.FlipCase(chunk_end == 65536 || back % 3 ? long_src : Bytes("Q!"));
    }
    c.page += long_src.substr(0, 200);  // the page ends inside a source
    if (back % 2) c.read_sizes = {65535, 1, 300};
    const LoopResult reference = test::RunReferenceLoop(c);
    for (const SimdPath simd : RunnableSimdPaths()) {
      SCOPED_TRACE(SimdPathName(simd));
      c.simd = simd;
      ExpectSame(test::RunEngineLoop(c), reference);
    }
  }
}

// A page name in a long URL, the URL's start in one read chunk and the name
// in the next: with the run's delimiter among the 2048 bytes before the
// name, the run is a link to another site and the name stays; further back
// it is taken for text.
TEST(EngineDiff, RunsLookedBackAcrossChunks) {
  std::vector<MarkupRow> rows = {{"q!", "T", "K", "M"}};
  rows[0].kind = RowKind::FileName;
  for (const size_t run : {2046, 2047, 2048, 2049, 3000}) {
    SCOPED_TRACE("run " + std::to_string(run));
    LoopCase c;
    c.rows = rows;
    c.page = Bytes(65536 - 1000, ' ') + "http:" + Bytes(run - 6, 'y') + "/q! q!";
    c.read_sizes = {65536, 7};
    const LoopResult engine = test::RunEngineLoop(c);
    ExpectSame(engine, test::RunReferenceLoop(c));
    EXPECT_EQ(engine.out[0].ends_with(run < 2048 ? "/q! T" : "/T T"), true);
  }
}

// Stage 2 over a tree with both engines, the start page, a stop.
TEST(EngineDiff, WholeStageMatchesTheLiteralStage) {
  test::TempTree tree;
  Generator gen(11);
  const std::vector<std::pair<std::string, Bytes>> pages = {
      {"src/start.htm", "<a href=\"Start.htm\">home</a> <a href=\"docs/a.htm\">A</a> charset"},
      {"src/docs/A.htm", gen.Page({{"start.htm", "", "", ""}, {"a.htm", "", "", ""}}, 30000)},
      {"src/Статьи/Обзор.html", test::W("<a href=\"../START.HTM\">Главная</a> Обзор.html")},
      {"src/docs/b.txt", "a.htm"},
  };
  for (const auto& [path, content] : pages) tree.Write(path, content);
  std::vector<MarkupRow> rows = {{"START.HTM", "START_t.HTM", "START_k.HTM", "START_m.HTM"},
                                 {"A.HTM", "A_t.HTM", "A_k.HTM", "A_m.HTM"},
                                 {test::W("ОБЗОР.HTML"), test::W("ОБЗОР_t.HTML"),
                                  test::W("ОБЗОР_k.HTML"), test::W("ОБЗОР_m.HTML")},
                                 {"charset", "cs", "", test::W("кодировка")},
                                 {test::W("главная"), "Home", "", ""}};
  for (size_t i = 0; i < 3; ++i) rows[i].kind = RowKind::FileName;
  for (const int stop_at : {0, 40}) {
    SCOPED_TRACE("stop at " + std::to_string(stop_at));
    struct Result {
      std::vector<std::string> trace;
      BytesList trans;
      std::vector<std::pair<std::string, Bytes>> files;
    };
    const auto run = [&](bool reference) {
      std::filesystem::remove_all(tree.Path() / "dst");
      tree.MakeDir("dst/docs");
      tree.MakeDir("dst/Статьи");
      RunState st;
      RunRequest req;
      req.SourceDir = tree.Root() + "src/";
      req.DestDir = tree.Root() + "dst/";
      req.StartPage = cp1251::AsciiUpper(tree.Root()) + "SRC/start.htm";
      req.Extensions = {"htm", "html"};
      test::TraceView view(st);
      view.stop_at_delay = stop_at;
      test::SetMarkupTable(st, rows);
      st.TargetTotal = 9;
      if (reference) test::ReferenceReplaceStage(st, req, view);
      else RunReplaceStage(st, req, view);
      Result r{view.trace, st.TransList, {}};
      for (const auto& e : std::filesystem::recursive_directory_iterator(tree.Path() / "dst"))
        if (e.is_regular_file())
          r.files.emplace_back(
              e.path().string(),
              tree.Read(std::filesystem::relative(e.path(), tree.Path()).string()));
      std::sort(r.files.begin(), r.files.end());
      return r;
    };
    const Result engine = run(false), reference = run(true);
    EXPECT_EQ(engine.trace, reference.trace);
    EXPECT_EQ(engine.trans, reference.trans);
    EXPECT_EQ(engine.files, reference.files);
    EXPECT_EQ(engine.files.size(), stop_at ? 3u : 9u);
  }
}

}  // namespace
}  // namespace ls
