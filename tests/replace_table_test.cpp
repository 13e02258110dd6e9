/*
 * Follows the user's replacement table from its cells to the count of rows, the ini file and the
 * table a run works with. A row is valid when it has a source and at least one replacement, and
 * the tests apply that rule in two ways. Saving goes by position and keeps the gaps up to the last
 * valid row, while a run takes the valid rows alone. Callers must recount RepCount before
 * WriteConfig, since the number of rows saved follows from it.
 */
#include "settings/replace_table.h"

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "settings/config.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

using test::RunFixture;
using test::TempTree;
using test::W;

// One table row as a test writes it. The row number starts at 1, as in the ini keys, and Fill
// takes 1 off it for the index.
struct Cells {
  int row;
  const char* src;
  const char* trn;
  const char* koi;
  const char* mac;
};

// The rows into a table of 30; a row beyond it is not kept.
void Fill(UserRows& table, const std::vector<Cells>& rows) {
  // A row given again is overwritten whole, which lets a later Fill with empty cells clear it. The
  // range is tested before the cast, so a row number of 0 cannot wrap to a huge index.
  for (const Cells& r : rows)
    if (r.row >= 1 && r.row <= kUserRows)
      table[static_cast<size_t>(r.row - 1)] = {r.src, r.trn, r.koi, r.mac};
}

// The result is a position, not a tally: valid rows 1 and 5 give 5, not 2.
TEST(ReplaceTable, RepCountIsTheLastValidRow) {
  struct Case {
    const char* name;
    std::vector<Cells> rows;
    int32_t want;
  };
  const std::vector<Case> cases = {
      {"empty table", {}, 0},
      {"rows 1 and 5", {{1, "a", "b", "", ""}, {5, "c", "", "", "d"}}, 5},
      {"row 30 only", {{30, "a", "", "b", ""}}, 30},
      {"source without replacement", {{1, "a", "b", "", ""}, {4, "a", "", "", ""}}, 1},
      {"replacements without source", {{2, "", "b", "c", "d"}}, 0},
      {"blanks are characters", {{3, " ", "", "", " "}}, 3},
      {"a row beyond the table", {{31, "a", "b", "c", "d"}}, 0},
  };
  for (const Case& c : cases) {
    UserRows table;
    Fill(table, c.rows);
    EXPECT_EQ(RecountRepCount(table), c.want) << c.name;
  }
}

// Accepting the table: the recount, then the save of rows 1 to RepCount,
// invalid ones among them included, and none after.
TEST(ReplaceTable, AcceptedTableStoresRowsUpToTheLastValidOne) {
  TempTree t;
  RunState st;
  st.IniName = t.Root() + "lingsite.ini";
  Settings s;
  Fill(s.Rows, {{1, "a", "b", "", ""},
                {3, "only source", "", "", ""},
                {5, "c", "", "", "d"},
                {6, "e", "", "", ""}});
  s.RepCount = RecountRepCount(s.Rows);
  WriteConfig(st, s);
  const Bytes ini = t.Read("lingsite.ini");
  // The text is compared from the section's heading to the end of the file, so a stored row 6
  // would show as extra text.
  const Bytes rows = ini.substr(ini.find("[UserReplace]"));
  Bytes want = "[UserReplace]\r\nRepCount=5\r\nSrc_1=a\r\nDstTrn_1=b\r\nDstKoi_1=\r\nDstMac_1=\r\n";
  want += "Src_2=\r\nDstTrn_2=\r\nDstKoi_2=\r\nDstMac_2=\r\n";
  want += "Src_3=only source\r\nDstTrn_3=\r\nDstKoi_3=\r\nDstMac_3=\r\n";
  want += "Src_4=\r\nDstTrn_4=\r\nDstKoi_4=\r\nDstMac_4=\r\n";
  want += "Src_5=c\r\nDstTrn_5=\r\nDstKoi_5=\r\nDstMac_5=d\r\n";
  EXPECT_EQ(rows, want);

  // Clearing the rows used above leaves no valid one, and the count saved over the old 5 must be
  // 0.
  Fill(s.Rows,
       {{1, "", "", "", ""}, {3, "", "", "", ""}, {5, "", "", "", ""}, {6, "", "", "", ""}});
  s.RepCount = RecountRepCount(s.Rows);
  WriteConfig(st, s);
  EXPECT_NE(t.Read("lingsite.ini").find("RepCount=0\r\n"), Bytes::npos);
}

TEST(ReplaceTable, RunTakesEveryValidRowFromOneToThirty) {
  RunFixture f;
  // The texts made by W live until the end of this statement, so their pointers hold while Fill
  // reads them. Rows 2 and 3 lack a replacement or a source, and Fill itself drops row 31.
  Fill(f.req.Rows, {{1, "One", "1", "", ""},
                    {2, "source only", "", "", ""},
                    {3, "", "no", "source", ""},
                    {7, " ", "", "", "blank"},
                    {30, W("Тридцать").c_str(), "", W("тридцать").c_str(), ""},
                    {31, "beyond", "x", "x", "x"}});
  ASSERT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Completed);
  // The start page's own name row comes first, then the user's rows in table order. Sources appear
  // in lower case, Cyrillic too, while replacements keep their text.
  EXPECT_EQ(f.tree.Read("dst/replace.txt"),
            "start.htm||START_t.HTM|START_k.HTM|START_m.HTM\r\n"
            "one||1||\r\n"
            " ||||blank\r\n" +
                W("тридцать|||тридцать|\r\n"));
}

}  // namespace
}  // namespace ls
