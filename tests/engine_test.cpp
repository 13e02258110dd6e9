/*
 * Checks the page engine from the bottom up: single-byte conversion to KOI8-R, the vectorised
 * builds of it, the search for places where a row may start, and then whole pages copied into
 * three variants. The fast paths are compared with slower, simpler ones: bulk conversion with the
 * one-byte forms joined together, the candidate search with a match tried at each position. The
 * Engine fixture writes page.htm to a temporary tree, installs the rows, runs the engine and reads
 * the variants back, while a trace view records log lines, status lines and delays in order. The
 * later tests skip the files and feed CopyAndReplace from in-memory sources into small sinks that
 * keep, refuse or measure what they get.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/cp1251.h"
#include "run/engine/koi8r.h"
#include "run/engine/markup_engine.h"
#include "run/engine/simd_path.h"
#include "run/parallel/page_record.h"
#include "support/engine_trace.h"
#include "support/reference_engine.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::W;

// A page read from memory.
struct TextSource : PageSource {
  // Holds a view, not a copy, so the text passed in must outlive the source.
  explicit TextSource(BytesView text) : left(text) {}
  // Each call takes up to n bytes off the front of the view. Once the view is empty the result is
  // 0, which tells the reader that the page has ended.
  ssize_t Read(char* buf, size_t n) override {
    n = std::min(n, left.size());
    std::copy_n(left.data(), n, buf);
    left.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  BytesView left;
};

TEST(Koi8r, LettersAndSharedCharactersTakeOneByteTheRestCharacterReferences) {
  // KOI8-R orders its letters from C0 (lower case) and E0 (upper case) so.
  const Bytes lower = W("юабцдефгхийклмнопярстужвьызшэщчъ");
  // Upper keeps positions, so one index serves both cases: i = 0 gives ю as C0 and Ю as E0. The 32
  // pairs fill the Windows-1251 codes C0 to FF completely, which is why the reference loop below
  // can stop before C0.
  const Bytes upper = cp1251::Upper(lower);
  std::array<Bytes, 256> expected;
  for (int c = 0; c < 0x80; ++c) expected[static_cast<size_t>(c)] = Bytes(1, static_cast<char>(c));
  for (size_t i = 0; i < 32; ++i) {
    expected[static_cast<unsigned char>(lower[i])] = Bytes(1, static_cast<char>(0xC0 + i));
    expected[static_cast<unsigned char>(upper[i])] = Bytes(1, static_cast<char>(0xE0 + i));
  }
  // These codes have to be filled in before the next loop, because that loop turns each code below
  // C0 that is still empty into a character reference.
  const std::pair<unsigned char, unsigned char> shared[] = {
      {0xA8, 0xB3}, {0xB8, 0xA3}, {0xA0, 0x9A}, {0xA9, 0xBF}, {0xB0, 0x9C}, {0xB7, 0x9E}};
  for (const auto& [win, koi] : shared) expected[win] = Bytes(1, static_cast<char>(koi));
  // The reference carries the decimal Unicode number. Code 98 stands for no character in
  // Windows-1251, so it is expected as the replacement character U+FFFD, that is "&#65533;".
  for (int c = 0x80; c < 0xC0; ++c)
    if (expected[static_cast<size_t>(c)].empty())
      expected[static_cast<size_t>(c)] =
          "&#" +
          std::to_string(c == 0x98 ? 0xFFFD : cp1251::ToUnicode(static_cast<unsigned char>(c))) +
          ";";
  // Literal values check the expected table itself, since the loop above relies on
  // cp1251::ToUnicode and a wrong number there could otherwise go unnoticed.
  EXPECT_EQ(expected[0xAB], "&#171;");   // «
  EXPECT_EQ(expected[0xB9], "&#8470;");  // №
  Bytes all, all_expected;
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_EQ(Win1251ToKoi8r(b), expected[b]) << c;
    all += static_cast<char>(b);
    all_expected += expected[b];
  }
  // In bulk too, with ASCII runs of eight and more between.
  const Bytes text = all + "plain ascii text" + all + W("ведёт «так»");
  // The text holds all 256 codes, zero included, so the conversion has to go by the length of the
  // view and not stop at a zero byte.
  EXPECT_EQ(EncodeKoi8r(text), all_expected + "plain ascii text" + all_expected +
                                   "\xD7\xC5\xC4\xA3\xD4 &#171;\xD4\xC1\xCB&#187;");
  for (int c = 0; c < 256; ++c) {  // single bytes read back
    const BytesView form = Win1251ToKoi8r(static_cast<unsigned char>(c));
    if (form.size() == 1 && c != 0) {
      EXPECT_EQ(Koi8rToWin1251(static_cast<unsigned char>(form[0])), c);
    }
  }
}

// Every build of the conversion gives the bytes of the one-byte forms put
// together: texts of every mix (ASCII, letters, references side by side),
// every length around the 32-byte steps, at every alignment.
TEST(Koi8r, EveryBuildWritesWhatTheOneByteFormsSay) {
  // The fixed seed gives the same text on each run of a build, so a reported offset and length can
  // be tried again.
  std::mt19937 rng(16);
  const Bytes letters = W("Съешь же ещё этих мягких французских булок, да выпей чаю");
  const Bytes signs = W("«»—–№…„“”€ёЁ\u00A0©°·");
  Bytes text;
  for (int i = 0; i < 3000; ++i) {
    switch (rng() % 4) {
      case 0: text += "<a href=\"page.htm\">"; break;
      // substr cuts the piece at the end of the letters, so a start near the end gives a shorter
      // piece, and a length of 0 adds nothing.
      case 1: text += letters.substr(rng() % letters.size(), rng() % 40); break;
      case 2: text += signs[rng() % signs.size()]; break;
      default: text += static_cast<char>(rng() % 256); break;
    }
  }
  // Room for each input byte at its longest form, with 32 bytes to spare. The spare part also
  // covers the output start, which is shifted by up to 6 bytes below.
  Bytes out(text.size() * kKoi8rMaxBytes + 32, '\0');
  for (const SimdPath simd : RunnableSimdPaths()) {
    SCOPED_TRACE(SimdPathName(simd));
    // Input and output are shifted by different amounts so that their alignments do not move in
    // step: from = 33 reads one byte past a 32-byte step and writes at offset 33 % 7 = 5. The last
    // length runs to the end of the text, whatever the start.
    for (size_t from = 0; from < 40; ++from)
      for (const size_t len : {size_t{0}, size_t{31}, size_t{32}, size_t{33}, size_t{64},
                               size_t{100}, text.size() - from}) {
        const BytesView in = BytesView(text).substr(from, len);
        Bytes expected;
        for (const char c : in) expected += Win1251ToKoi8r(static_cast<unsigned char>(c));
        // The return value is the number of bytes written. The buffer is reused and still holds
        // longer results from earlier rounds, so only the first n bytes from the shifted start may
        // be compared.
        const size_t n = EncodeKoi8r(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                                     reinterpret_cast<unsigned char*>(out.data() + from % 7), simd);
        ASSERT_EQ(BytesView(out).substr(from % 7, n), expected) << from << " " << len;
        // Builds without the combined pass have nothing more to check for this length. The plain
        // conversion has already been compared, so the combined pass may overwrite out.
        if (!CanCopyAndEncodeKoi8r(simd)) continue;
        // The one pass for three variants: two copies and the same conversion.
        Bytes copy1(in.size(), '\0'), copy2(in.size(), '\0');
        const size_t both =
            CopyAndEncodeKoi8r(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                               reinterpret_cast<unsigned char*>(copy1.data()),
                               reinterpret_cast<unsigned char*>(copy2.data()),
                               reinterpret_cast<unsigned char*>(out.data()));
        ASSERT_EQ(BytesView(out).substr(0, both), expected) << from << " " << len;
        ASSERT_EQ(copy1, in);
        ASSERT_EQ(copy2, in);
      }
  }
}

// Every build of the candidate filter finds every position where a row
// starts, with tables large enough that the first stage's buckets each hold
// many rows (short rows, shared prefixes, case pairs beyond Latin and
// Cyrillic among them), on pages of those rows in any letter case between
// random bytes, over ranges that end anywhere near the page's end.
TEST(CandidateFilter, EveryBuildFindsEveryRowStart) {
  std::mt19937 rng(16);
  // Gives an index from 0 to n - 1. n must be at least 1, because n - 1 would wrap around for 0.
  const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const Bytes alphabet = W("aBzQ.-_1<\"&абвгдеёжЯЮЩЪ") + "\x80\x90\xA1\xA2\xBD\xBE\xFF\xDF";
  for (const size_t rows : {size_t{3}, size_t{40}, size_t{400}}) {
    MarkupTable table;
    for (size_t i = 0; i < rows; ++i) {
      Bytes src;
      // One row in five is 1 to 3 bytes long, the others 1 to 8. No row is empty, but the same
      // source can come up twice.
      for (size_t n = 1 + pick(i % 5 == 0 ? 3 : 8); n > 0; --n)
        src += alphabet[pick(alphabet.size())];
      table.Add(src, "t", "k", "m");
    }
    // Called after the last row is added and before the matcher is built on the table.
    table.Complete();
    Bytes page;
    // About one step in three adds a single random byte and the others a whole row. The page ends
    // up at least 20000 bytes long, so the fixed starts and ends used below, up to 1040, lie well
    // inside it.
    while (page.size() < 20000) {
      if (pick(3) == 0) {
        page += static_cast<char>(pick(256));
        continue;
      }
      Bytes src = table[pick(rows)].src;
      for (char& c : src)
        if (pick(2)) c = static_cast<char>(cp1251::Upper(static_cast<unsigned char>(c)));
      page += src;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(page.data());
    MarkupMatcher matcher(table);
    for (const SimdPath simd : RunnableSimdPaths()) {
      SCOPED_TRACE(Cat(SimdPathName(simd), " rows ", std::to_string(rows)));
      matcher.SetSimd(simd);
      for (const size_t from : {size_t{0}, size_t{5}, size_t{1000}})
        for (const size_t end : {page.size(), page.size() - 1, page.size() - 33, size_t{1040}}) {
          std::vector<uint32_t> found;
          // The candidates may include positions where no row matches; the test only forbids
          // missing one. They must be in ascending order, because the check below walks them once
          // with an index that never goes back.
          matcher.FindCandidates(p, from, end, end, found);
          ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
          ASSERT_TRUE(found.empty() || (found.front() >= from && found.back() < end));
          size_t k = 0;
          // Match is the reference here. With candidates 5, 9 and 12 and a match at 9, k moves
          // past 5 and stops at 9, which passes; a match at 10 would leave k at 12 and fail. Match
          // is given only the end - q bytes left, so a row cut off by the end of the range is not
          // demanded.
          for (size_t q = from; q < end; ++q) {
            while (k < found.size() && found[k] < q) ++k;
            if (matcher.Match(p + q, end - q, nullptr, true) >= 0) {
              ASSERT_TRUE(k < found.size() && found[k] == q) << from << " " << end << " " << q;
            }
          }
        }
    }
  }
}

// A count of zero or below compares nothing and counts as equal, even when the texts differ.
TEST(EqualPrefix, ComparesTheFirstNBytesWithCase) {
  EXPECT_TRUE(EqualPrefix("abc", "abd", 2));
  EXPECT_FALSE(EqualPrefix("abc", "abd", 3));
  EXPECT_FALSE(EqualPrefix("Abc", "abc", 1));
  EXPECT_TRUE(EqualPrefix("", "x", 0));
  EXPECT_TRUE(EqualPrefix("a", "b", -1));
}

TEST(ProgressPercent, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    uint16_t done, total;
    const char* shown;
  };
  // Exact halves show the rule: 1/8 is 12.5 and becomes 12, while 3/8 is 37.5 and becomes 38.
  // Shares above 100 are not capped, 65535/1 needs more than 16 bits, and a total of zero gives
  // "?" instead of a division.
  for (const Case c : {Case{1, 8, "12"}, Case{3, 8, "38"}, Case{2, 3, "67"}, Case{1, 200, "0"},
                       Case{3, 200, "2"}, Case{8, 8, "100"}, Case{0, 5, "0"}, Case{9, 8, "112"},
                       Case{65535, 1, "6553500"}, Case{1, 0, "?"}})
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.shown) << c.done << "/" << c.total;
}

// Each test gets a fresh fixture, but several runs inside one test share the tree, the run state
// and the trace. Files left by an earlier run, TargetDone and logged lines therefore carry over
// unless the test clears them.
class Engine : public ::testing::Test {
 protected:
  Bytes Src() const { return tree.Root() + "page.htm"; }
  // The index order is translation, KOI8-R, Mac. Name must give the same file for the same index,
  // because the engine writes to Target(v) and the result is read back through Name(v).
  Bytes Target(size_t v) const {
    return tree.Root() + (v == 0 ? "page_t.htm" : v == 1 ? "page_k.htm" : "page_m.htm");
  }
  std::string Name(size_t v) const {
    return v == 0 ? "page_t.htm" : v == 1 ? "page_k.htm" : "page_m.htm";
  }

  // Runs the engine on the page; the variants' contents ("" when missing).
  std::array<Bytes, 3> Run(BytesView page, const std::vector<MarkupRow>& rows) {
    tree.Write("page.htm", page);
    return RunOnSource(rows);
  }
  // For tests that leave the page out or put something else in its place, since Run would write
  // page.htm first. The rows have to be installed before the matcher is built from st.Markup.
  std::array<Bytes, 3> RunOnSource(const std::vector<MarkupRow>& rows) {
    test::SetMarkupTable(st, rows);
    MarkupMatcher matcher(st.Markup);
    FileCopyAndReplaceMarkup(st, req, win, matcher, Src(), Target(0), Target(1), Target(2));
    std::array<Bytes, 3> out;
    // symlink_status does not follow links, so a variant that is a link to a device counts as
    // missing and is not read; reading /dev/full, for one, would never end. Missing and empty
    // files both come back as "", so a test that must tell them apart asks the tree.
    for (size_t v = 0; v < 3; ++v)
      if (std::filesystem::is_regular_file(std::filesystem::symlink_status(tree.Path() / Name(v))))
        out[v] = tree.Read(Name(v));
    return out;
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> out;
    for (const Bytes& l : win.LogLines()) out.push_back(test::U(l));
    return out;
  }

  // win is constructed from st, so st has to be declared before it.
  test::TempTree tree;
  RunState st;
  RunRequest req;
  test::TraceView win{st};
};

// Makes a row that matches only as a whole file name. With the rows page.htm and page.html,
// "(page.htm)" becomes "(P)", but in "page.htm_1" or "2page.htm" a neighbouring character
// continues the name, and the match falls through to a later ordinary row such as "page".
MarkupRow PageNameRow(const Bytes& src, const Bytes& trn) {
  MarkupRow row{src, trn, "", ""};
  row.kind = RowKind::FileName;
  return row;
}

TEST_F(Engine, MatchesRowsByTheRules) {
  struct Case {
    const char* name;
    std::vector<MarkupRow> rows;
    Bytes page, expected;  // the translation variant
  };
  const Bytes x255(255, 'x'), y256(256, 'y');
  // Row order decides, not length: with page.htm first, "page.html" becomes "P" followed by the
  // leftover "l". Matching goes on after the matched source, never inside the replacement: "abb"
  // turns "ab" into "b", then the last "b" into "X", giving "bX" and not "XX".
  const std::vector<Case> cases = {
      {"letter case ignored, replacement as stored",
       {{"index.htm", "INDEX_t.HTM", "", ""}},
       "<a href=\"Index.HTM\">",
       "<a href=\"INDEX_t.HTM\">"},
      {"an earlier prefix wins",
       {{"page.htm", "P", "", ""}, {"page.html", "Q", "", ""}},
       "page.html",
       "Pl"},
      {"an earlier longer row wins",
       {{"page.html", "Q", "", ""}, {"page.htm", "P", "", ""}},
       "page.html page.htm",
       "Q P"},
      {"inside words and outside links", {{"ab", "X", "", ""}}, "cabd ab", "cXd X"},
      {"a file ending inside a source",
       {{"index.htm", "X", "", ""}},
       "see index.ht",
       "see index.ht"},
      {"the same source twice", {{"a", "1", "", ""}, {"a", "2", "", ""}}, "bab", "b1b"},
      {"Cyrillic case pairs",
       {{W("привет"), "hi", "", ""}, {W("ёж"), "E", "", ""}},
       W("ПРИВЕТ, Привет, ЁЖ"),
       "hi, hi, E"},
      {"replacements are never scanned again",
       {{"ab", "b", "", ""}, {"b", "X", "", ""}},
       "abb",
       "bX"},
      {"a 255-byte source matches", {{x255, "L", "", ""}}, "-" + x255 + "-", "-L-"},
      {"a 256-byte source never does", {{y256, "L", "", ""}}, y256, y256},
      {"an empty source never matches", {{"", "X", "", ""}}, "abc", "abc"},
      {"an empty table copies", {}, W("Ёж"), W("Ёж")},
      {"a page name only as a whole name, else the later rows",
       {PageNameRow("page.htm", "P"), PageNameRow("page.html", "Q"), {"page", "W", "", ""}},
       W("page.html mypage.htm page.htm_1 ЯPage.htm 2page.htm (page.htm) page.htm"),
       W("Q myW.htm W.htm_1 ЯW.htm 2W.htm (P) P")},
      {"a page name not in a URL naming another site",
       {PageNameRow("index.html", "I"), {"y.htm", "Y", "", ""}},
       "<a href=\"http://site.ru/index.html?q\"> <a href=//cdn/x/index.html> "
       "<a href=\"index.html\"> ftp:Index.html see: index.html /y.htm?u=http://s/index.html",
       "<a href=\"http://site.ru/index.html?q\"> <a href=//cdn/x/index.html> "
       "<a href=\"I\"> ftp:Index.html see: I /Y?u=http://s/index.html"},
  };
  // One fixture serves all cases, since each run overwrites the page and its variants. Both sides
  // go through test::U so that a failure prints readable Cyrillic.
  for (const Case& c : cases)
    EXPECT_EQ(test::U(Run(c.page, c.rows)[0]), test::U(c.expected)) << c.name;
}

TEST_F(Engine, EachVariantGetsItsOwnReplacementAndTheKoiLetters) {
  // The empty replacement of "del" removes the word but not the spaces around it, hence the two
  // spaces in the first variant. Only the KOI8-R variant has its page letters converted.
  const auto out = Run(W("Привет, Ёж! del page.htm"),
                       {{"page.htm", "P_t", W("П_к"), "P_m"}, {"del", "", "K", "M"}});
  EXPECT_EQ(out[0], W("Привет, Ёж!  P_t"));
  EXPECT_EQ(out[1],
            "\xF0\xD2\xC9\xD7\xC5\xD4, \xB3\xD6! K " + W("П_к"));  // replacement unconverted
  EXPECT_EQ(out[2], W("Привет, Ёж! M P_m"));
}

TEST_F(Engine, OpensCountsAndReportsInOrder) {
  // Opening the three targets raises the count from 1 to 4 before the caption is shown, so it
  // reads 4/6 = 66.7, rounded to 67%.
  st.TargetTotal = 6;
  st.TargetDone = 1;
  const auto out = Run("x Index.htm", {{"index.htm", "I_t", "", "I_m"}});
  EXPECT_EQ(out[1], "x ");
  const std::string src = test::U(Src()), t = test::U(Target(0)), k = test::U(Target(1)),
                    m = test::U(Target(2));
  const std::string T = test::U(cp1251::Upper(Target(0))), K = test::U(cp1251::Upper(Target(1))),
                    M = test::U(cp1251::Upper(Target(2)));
  // Each target is logged, announced and paused for before the next one, and the caption comes
  // only after all three. The status lines show source and replacement in upper case (I_T),
  // although the file receives I_t as stored.
  EXPECT_EQ(win.trace,
            (std::vector<std::string>{
                "log " + src + " -> " + t, "down Замена строк в файле " + T, "delay 100",
                "log " + src + " -> " + k, "down Замена строк в файле " + K, "delay 100",
                "log " + src + " -> " + m, "down Замена строк в файле " + M, "delay 100",
                "action 2 этап. Контекстная замена строк... ESC-прервать (67%)", "delay 50",
                "down В файле " + t + " символы INDEX.HTM заменены на I_T", "delay 50",
                "down В файле " + k + " символы INDEX.HTM заменены на ", "delay 50",
                "down В файле " + m + " символы INDEX.HTM заменены на I_M", "delay 50"}));
  EXPECT_EQ(st.TargetDone, 4);
}

TEST_F(Engine, UntickedVariantsAreNeverTouched) {
  req.Variants[static_cast<size_t>(Variant::Translate)] = false;
  req.Variants[static_cast<size_t>(Variant::Mac)] = false;
  tree.Write("page_t.htm", "old");
  const auto out = Run("a.htm", {{"a.htm", "T", "K", "M"}});
  EXPECT_EQ(out[0], "old");
  EXPECT_EQ(out[1], "K");
  EXPECT_FALSE(tree.Exists("page_m.htm"));
  EXPECT_EQ(st.TargetDone, 1);
  EXPECT_EQ(win.LogLines().size(), 1u);

  // With no variant left the engine shows nothing at all, not even the caption. The trace is
  // cleared first because it still holds the lines of the run above.
  req.Variants[static_cast<size_t>(Variant::Koi8)] = false;
  win.trace.clear();
  Run("a.htm", {{"a.htm", "T", "K", "M"}});
  EXPECT_TRUE(win.trace.empty());
  EXPECT_EQ(st.TargetDone, 1);
}

TEST_F(Engine, AnEmptyPageGivesEmptyCountedVariants) {
  st.TargetTotal = 0;  // the counts wrapped: the caption cannot know the share
  const auto out = Run("", {{"a", "b", "c", "d"}});
  // Existence is checked separately because Run also returns "" for a file that was not created.
  for (size_t v = 0; v < 3; ++v) {
    EXPECT_TRUE(tree.Exists(Name(v)));
    EXPECT_EQ(out[v], "");
  }
  EXPECT_EQ(st.TargetDone, 3);
  EXPECT_EQ(test::U(win.StageLine()), "2 этап. Контекстная замена строк... ESC-прервать (?%)");
}

// A stop requested while a replacement is shown: the position's other
// variants are finished, nothing more is written, the files are closed.
TEST_F(Engine, AStopEndsThePageAfterThePositionInHand) {
  win.stop_at_delay = 5;  // three targets, the caption, then the first replacement
  const auto out = Run(W("ab ё ab ab"), {{"ab", "T", "K", "M"}});
  EXPECT_TRUE(st.StopFlag);
  EXPECT_EQ(out[0], "T");
  EXPECT_EQ(out[1], "K");
  EXPECT_EQ(out[2], "M");

  // Far from any match: the events are pumped while a long page is read.
  st.StopFlag = false;
  win.stop_at_delay = 0;
  int events = 0;
  win.on_events = [&] {
    if (++events == 5) st.StopFlag = true;  // the first pump after the opening delays
  };
  // With no match in the page, no replacement delay can bring the stop; it has to be noticed
  // between pieces of the read. The output must therefore be cut short but not empty, with the
  // translation and Mac variants ending at the same byte.
  const Bytes page(1 << 20, 'z');
  const auto long_out = Run(page, {{"index.htm", "I", "", ""}});
  EXPECT_TRUE(st.StopFlag);
  EXPECT_GT(long_out[0].size(), 0u);
  EXPECT_LT(long_out[0].size(), page.size());
  EXPECT_EQ(long_out[0], long_out[2]);
}

// Failures the byte-level operations meet are logged, and the rest of the
// page's work goes on.
TEST_F(Engine, ReportsFilesItCannotOpenCreateWriteOrRead) {
  const std::string src = test::U(Src());
  {  // the page vanished after the walk listed it
    win.ClearLog();
    // The page was not written in this test, so opening it fails. The log has that failure first
    // and then the usual line for each of the three targets, which are still created and counted.
    const auto out = RunOnSource({{"a", "b", "c", "d"}});
    EXPECT_EQ(Log()[0], src + " -> не удаётся открыть файл, варианты будут пустыми");
    EXPECT_EQ(Log().size(), 4u);
    EXPECT_EQ(out, (std::array<Bytes, 3>{"", "", ""}));
    EXPECT_EQ(st.TargetDone, 3);
  }
  {  // a read-only target
    win.ClearLog();
    // Depends on the permission bits being enforced, which they are not for root. The old content
    // must survive, while the variants before and after this one are written as usual.
    tree.Write("page_k.htm", "old");
    ::chmod((tree.Path() / "page_k.htm").c_str(), 0444);
    const auto out = Run("xa", {{"a", "b", "c", "d"}});
    EXPECT_EQ(Log(), (std::vector<std::string>{src + " -> " + test::U(Target(0)),
                                               src + " -> " + test::U(Target(1)),
                                               test::U(Target(1)) + " -> не удаётся создать файл",
                                               src + " -> " + test::U(Target(2))}));
    EXPECT_EQ(out, (std::array<Bytes, 3>{"xb", "old", "xd"}));
    ::chmod((tree.Path() / "page_k.htm").c_str(), 0644);
  }
  {  // a device where a variant goes is not written to
    win.ClearLog();
    // create_symlink fails if the path already exists, and the earlier sections left a file here.
    std::filesystem::remove(tree.Path() / "page_m.htm");
    std::filesystem::create_symlink("/dev/full", tree.Path() / "page_m.htm");
    Run("xa", {{"a", "b", "c", "d"}});
    EXPECT_EQ(Log().back(), test::U(Target(2)) +
                                " -> на этом месте не обычный файл (канал, "
                                "сокет или устройство); не записан");
    EXPECT_EQ(tree.Read("page_t.htm"), "xb");
    std::filesystem::remove(tree.Path() / "page_m.htm");
  }
  {  // a variant whose writes fail (a full disk)
    win.ClearLog();
    struct Full : VariantSink {
      bool Write(BytesView) override { return false; }
    } full;
    TextSource page("xa");
    test::SetMarkupTable(st, {{"a", "b", "c", "d"}});
    MarkupMatcher matcher(st.Markup);
    VariantTargets targets;
    // Only the third target is filled in, so the last log line can come from no other variant.
    // FailureCount has grown in the sections above, hence the comparison with its value just
    // before the call.
    targets[2] = {true, "m", &full};
    const uint32_t before = st.FailureCount;
    CopyAndReplace(RunContext(st, win), matcher, page, "page", targets, nullptr);
    EXPECT_EQ(Log().back(), "m -> ошибка записи, файл записан не полностью");
    EXPECT_EQ(st.FailureCount, before + 1);
  }
  {  // a page that fails while it is read
    win.ClearLog();
    std::filesystem::remove(tree.Path() / "page.htm");
    // On Linux this file opens normally, but reading from its start fails because nothing is
    // mapped at address 0. The error thus appears during the read, after the targets have been
    // opened and logged.
    std::filesystem::create_symlink("/proc/self/mem", tree.Path() / "page.htm");
    RunOnSource({{"a", "b", "c", "d"}});
    EXPECT_EQ(Log().back(), src + " -> ошибка чтения, файл прочитан не полностью");
  }
}

// A match's status lines go to the window together unless a replacement
// fills a variant's buffer: then a failed write is logged after the lines
// of the variants before it, as when each line came after its own put.
TEST_F(Engine, AWriteThatFailsAtAReplacementIsLoggedAfterTheLinesBeforeIt) {
  // Has to stay equal to the engine's own buffer size, or the replacement no longer lands on the
  // edge of the buffer.
  constexpr size_t kOutBuffer = 256 * 1024;  // the engine writes a variant this much at a time
  struct Kept : VariantSink {
    Bytes bytes;
    bool Write(BytesView data) override {
      bytes += data;
      return true;
    }
  } t, m;
  struct Full : VariantSink {
    bool Write(BytesView) override { return false; }
  } k;
  // The run before the match leaves each buffer one byte short of full.
  const Bytes text = Bytes(kOutBuffer - 1, 'x') + "a";
  TextSource page(text);
  test::SetMarkupTable(st, {{"a", "bb", "cc", "dd"}});
  MarkupMatcher matcher(st.Markup);
  VariantTargets targets{
      {{true, "t", &t, nullptr}, {true, "k", &k, nullptr}, {true, "m", &m, nullptr}}};
  win.trace.clear();
  CopyAndReplace(RunContext(st, win), matcher, page, "page", targets, nullptr);
  // The match accounts for the last seven entries: two for t, three for k with its error, two for
  // m. Since the trace ends with m's delay, the failure of k is not logged a second time when the
  // page is finished.
  const std::vector<std::string> tail(win.trace.end() - 7, win.trace.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"down В файле t символы A заменены на BB", "delay 50",
                                      "log k -> ошибка записи, файл записан не полностью",
                                      "down В файле k символы A заменены на CC", "delay 50",
                                      "down В файле m символы A заменены на DD", "delay 50"}));
  EXPECT_EQ(t.bytes, Bytes(kOutBuffer - 1, 'x') + "bb");
  EXPECT_EQ(m.bytes, Bytes(kOutBuffer - 1, 'x') + "dd");
}

// The windows that take a match's status lines at once (the memory window,
// the record a worker's page is shown from) are left as by the lines one
// by one: the last line, the sum of the pauses, the log between them.
TEST(EngineWindows, TakingTheLinesAtOnceLeavesWhatOneByOneDoes) {
  RunState st;
  test::SetMarkupTable(st, {{"ab", "1", "22", "333"}, {"cd", "4", "", "6"}});
  MarkupMatcher matcher(st.Markup);
  struct Failing : VariantSink {
    bool Write(BytesView) override { return false; }
  } failing;
  const auto run = [&](ProgressView& win) {
    TextSource page("ab cd ab x CD ab");
    // A ticked target without a sink still gets its status lines, and the unticked k gets none.
    // The failing sink of m puts an error into the log, so the log comparison below has something
    // to compare.
    VariantTargets targets{{{true, "t", nullptr, nullptr},
                            {false, "k", nullptr, nullptr},
                            {true, "m", &failing, nullptr}}};
    CopyAndReplace(RunContext(st, win), matcher, page, "page", targets, nullptr);
  };
  test::TraceView one_by_one(st);
  run(one_by_one);
  MemoryView at_once;
  run(at_once);
  MemoryView shown;
  const std::atomic<bool> stop{false};
  PageRecord record(shown, stop);
  run(record);
  // The record collects the run and passes it on to shown only here, so shown must not be read
  // earlier.
  record.Show();
  // The matches are ab, cd, ab, CD and ab. Each gives one 50 ms pause for t and one for m, 500 ms
  // in total, and the last line belongs to m's final "ab".
  EXPECT_EQ(one_by_one.DelayedMs(), 5 * 2 * 50);  // five matches, two ticked
  EXPECT_EQ(test::U(one_by_one.CurrentActionLine()), "В файле m символы AB заменены на 333");
  for (const MemoryView* w : {&at_once, &shown}) {
    EXPECT_EQ(w->DelayedMs(), one_by_one.DelayedMs());
    EXPECT_EQ(w->CurrentActionLine(), one_by_one.CurrentActionLine());
    EXPECT_EQ(w->LogLines(), one_by_one.LogLines());
  }
}

// Positions past 2 GiB: a page streamed from memory, nothing kept but the
// bytes around the 2 GiB mark.
TEST(EngineLargePage, HandlesPagesOver2GiB) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "streams 2 GiB: run in an optimised build";
#endif
  constexpr uint64_t kMark = uint64_t{1} << 31;
  struct Zeros : PageSource {
    uint64_t left = kMark + 4;
    // The fill byte is chosen once for the whole read from what is left, so a read has to end
    // exactly at the 2 GiB mark, as reads of a power-of-two size do. A read reaching across the
    // mark would return only zeros, and the closing "aaaa" would be lost.
    ssize_t Read(char* buf, size_t n) override {
      n = static_cast<size_t>(std::min<uint64_t>(n, left));
      std::fill_n(buf, n, left > 4 ? '\0' : 'a');  // the page ends in "aaaa"
      left -= n;
      return static_cast<ssize_t>(n);
    }
  } src;
  struct Tail : VariantSink {
    uint64_t size = 0;
    Bytes tail;
    // Keeps the last 16 bytes across calls, however small the pieces. If 16 zeros are held and
    // "BB" arrives, the tail grows to 18 bytes and loses its first two, leaving 14 zeros and "BB".
    bool Write(BytesView data) override {
      size += data.size();
      tail += data.substr(data.size() > 16 ? data.size() - 16 : 0);
      tail.erase(0, tail.size() > 16 ? tail.size() - 16 : 0);
      return true;
    }
  } sink;
  RunState st;
  MemoryView win;
  test::SetMarkupTable(st, {{"aa", "B", "", ""}});
  MarkupMatcher matcher(st.Markup);
  VariantTargets targets;
  targets[0] = {true, "t", &sink};
  CopyAndReplace(RunContext(st, win), matcher, src, "page", targets, nullptr);
  // The two matches start at 2^31 and 2^31 + 2, just beyond what a signed 32-bit position can
  // hold. Four bytes become two, so the variant is two bytes shorter than the page.
  EXPECT_EQ(sink.size, kMark + 2);
  EXPECT_EQ(sink.tail, Bytes(14, '\0') + "BB");
}

}  // namespace
}  // namespace ls
