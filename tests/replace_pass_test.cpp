#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/cp1251.h"
#include "run/engine/koi8r.h"
#include "run/passes/replace_pass.h"
#include "state/paths.h"
#include "support/engine_trace.h"
#include "support/reference_engine.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

using test::U;
using test::W;

// File-name rows as stage 1 makes them, from UTF-8 names.
std::vector<MarkupRow> NameRows(std::initializer_list<const char*> names) {
  std::vector<MarkupRow> rows;
  for (const char* utf8 : names) {
    const Bytes name = cp1251::Upper(W(utf8));
    rows.push_back(
        {name, InsertSuffix(name, "_t"), InsertSuffix(name, "_k"), InsertSuffix(name, "_m")});
    rows.back().kind = RowKind::FileName;
  }
  return rows;
}

// Stage 2 alone over the fixture's source tree, the destination's folders
// made as stage 1 would.
struct Stage2 : test::RunFixture {
  test::TraceView trace{st};

  void Run(const std::vector<MarkupRow>& rows, const BytesList& hyp = {"htm", "html"}) {
    test::SetMarkupTable(st, rows);
    req.Extensions = hyp;
    RunReplaceStage(st, req, trace);
  }
  Bytes Out(const std::string& rel) const { return tree.Read("dst/" + rel); }
};

TEST(ReplacePass, NamesTheTargetsAndListsEveryTranslationVariant) {
  Stage2 f;
  f.tree.Write("src/Sub/Page.htm", "");
  f.tree.Write("src/Sub/notes.txt", "");
  f.tree.MakeDir("src/folder.htm");
  f.tree.MakeDir("dst/SUB");
  f.Run({});
  const std::string src = U(f.req.SourceDir), dst = U(f.req.DestDir);
  const auto& t = f.trace.trace;
  const auto first =
      std::find(t.begin(), t.end(), "log " + src + "SUB/PAGE.HTM -> " + dst + "sub/page_t.htm");
  ASSERT_NE(first, t.end());
  EXPECT_EQ(first[1],
            "down Замена строк в файле " + U(cp1251::Upper(f.req.DestDir)) + "SUB/PAGE_T.HTM");
  for (const char* made :
       {"dst/SUB/page_t.htm", "dst/SUB/page_k.htm", "dst/SUB/page_m.htm", "dst/start_t.htm"})
    EXPECT_TRUE(f.tree.Exists(made)) << made;
  EXPECT_FALSE(f.tree.Exists("dst/SUB/notes_t.txt"));
  // In walk order, the destination root as set, the rest as walked.
  EXPECT_EQ(f.st.TransList,
            (BytesList{f.req.DestDir + "START_t.HTM", f.req.DestDir + "SUB/PAGE_t.HTM"}));
  EXPECT_EQ(f.st.TargetDone, 6);
}

TEST(ReplacePass, ListsPagesEvenWithNoVariantTicked) {
  Stage2 f;
  for (const Variant v : {Variant::Translate, Variant::Koi8, Variant::Mac}) f.Tick(v, false);
  f.Run(NameRows({"start.htm"}));
  EXPECT_EQ(f.st.TransList, BytesList{f.req.DestDir + "START_t.HTM"});
  EXPECT_TRUE(f.trace.trace.empty());
  EXPECT_EQ(f.st.TargetDone, 0);
  EXPECT_FALSE(f.tree.Exists("dst/start_t.htm"));
}

// The start page keeps its links to itself in all three variants; every
// other link, and its name in other pages, is rewritten. The page and its
// name are compared ignoring the case of every letter, Cyrillic too.
TEST(ReplacePass, TheStartPageKeepsItsOwnName) {
  for (const bool cyrillic : {false, true}) {
    SCOPED_TRACE(cyrillic ? "Cyrillic start page" : "Latin start page");
    Stage2 f;
    f.tree.Write("src/start.htm", "start.htm Index.htm " + W("Старт.htm"));
    f.tree.Write("src/index.htm", "START.HTM");
    f.tree.Write("src/Старт.htm", W("старт.htm Start.htm"));
    f.tree.MakeDir("dst");
    // As chosen by the user, in any letter case.
    f.req.StartPage = cyrillic ? cp1251::Upper(f.req.SourceDir) + W("старт.HTM")
                               : cp1251::AsciiUpper(f.req.SourceDir) + "Start.Htm";
    f.Run(NameRows({"index.htm", "start.htm", "старт.htm"}));
    for (const std::string sfx : {"_t", "_k", "_m"}) {
      const std::string latin = "START" + sfx + ".HTM", cyr = "СТАРТ" + sfx + ".HTM";
      EXPECT_EQ(U(f.Out("start" + sfx + ".htm")),
                (cyrillic ? latin : "start.htm") + " INDEX" + sfx + ".HTM " + cyr);
      EXPECT_EQ(f.Out("index" + sfx + ".htm"), latin);
      const Bytes kept = sfx == "_k" ? EncodeKoi8r(W("старт.htm")) : W("старт.htm");
      EXPECT_EQ(f.Out("старт" + sfx + ".htm"), (cyrillic ? kept : W(cyr)) + " " + latin);
    }
  }
}

// The run's pages share what the matcher remembers: a row cut off by the
// end of one page is still found whole in the next.
TEST(ReplacePass, ARowCutOffByAPagesEndIsFoundWholeInTheNext) {
  struct Case {
    std::vector<MarkupRow> rows;
    const char *first_page, *second_page;
  };
  for (const Case& c :
       {Case{{{"page.html", "L", "", ""}, {"page.htm", "S", "", ""}}, "xx page.htm", "page.html"},
        Case{{{"abcdefghij", "L", "", ""}, {"abcd", "S", "", ""}}, "abcdefgh", "abcdefghij"}}) {
    Stage2 f;
    f.tree.Write("src/a.htm", c.first_page);
    f.tree.Write("src/b.htm", c.second_page);
    f.tree.MakeDir("dst");
    f.Run(c.rows);
    EXPECT_EQ(f.Out("b_t.htm"), "L") << c.second_page;
  }
}

// A stop in a page: its variants keep what was written, it is still listed,
// and the walk ends.
TEST(ReplacePass, AStopEndsTheWalkAfterListingThePage) {
  Stage2 f;
  f.tree.Write("src/a.htm", "a.htm a.htm a.htm");
  f.tree.Write("src/b.htm", "a.htm");
  f.tree.MakeDir("dst");
  f.trace.stop_at_delay = 6;  // the first page's first replacement, KOI8-R variant
  f.Run(NameRows({"a.htm", "b.htm", "start.htm"}));
  EXPECT_EQ(f.Out("a_t.htm"), "A_t.HTM");
  EXPECT_EQ(f.Out("a_m.htm"), "A_m.HTM");
  EXPECT_EQ(f.st.TransList, BytesList{f.req.DestDir + "A_t.HTM"});
  EXPECT_FALSE(f.tree.Exists("dst/b_t.htm"));
}

// Through the run driver: the variants are written, counted to 100% and
// their lines saved in the run's log file.
TEST(ReplacePass, ARunWritesTheVariantsAndLogsThem) {
  test::RunFixture f;
  f.tree.Write("src/start.htm", "<a href=\"Docs/Page.htm\">" + W("Привет") + "</a>");
  f.tree.Write("src/Docs/Page.htm", "<a href=\"../start.htm\">");
  f.SetCell(1, 1, W("привет"));
  f.SetCell(2, 1, "Hello");
  EXPECT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  EXPECT_EQ(f.tree.Read("dst/start_t.htm"), "<a href=\"Docs/PAGE_t.HTM\">Hello</a>");
  EXPECT_EQ(f.tree.Read("dst/start_k.htm"), "<a href=\"Docs/PAGE_k.HTM\"></a>");
  EXPECT_EQ(f.tree.Read("dst/DOCS/page_m.htm"), "<a href=\"../START_m.HTM\">");
  EXPECT_EQ(f.st.TargetDone, 6);
  const std::string log = U(f.tree.Read("dst/LogFile.txt"));
  EXPECT_NE(
      log.find(U(f.req.SourceDir) + "DOCS/PAGE.HTM -> " + U(f.req.DestDir) + "docs/page_m.htm\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace ls
