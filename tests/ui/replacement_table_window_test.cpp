// The user replacement table: counting and storing the rows on "Принять",
// edits in progress, and the reload at every opening.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "support/program_fixture.h"
#include "ui/text.h"

namespace ls::test {
namespace {

class ReplaceWindow : public ProgramTest {
 protected:
  void ClearGrid() {
    for (int r = 1; r <= kUserRows; ++r)
      for (int c = 1; c <= 4; ++c) Form4().SetCell(c, r, "");
  }
  bool IniHas(const std::string& line) {
    return IniText().find(line + "\r\n") != std::string::npos;
  }
  // Types into a data cell through the grid's own editor, left open.
  QLineEdit* TypeInto(int col, int row, const char* text) {
    ReplaceGrid()->setCurrentCell(row - 1, col);
    QTest::keyClick(ReplaceGrid(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(ReplaceGrid()->indexWidget(ReplaceGrid()->currentIndex()));
    if (editor) QTest::keyClicks(editor, text);
    return editor;
  }
  ui::ReplaceGrid* ReplaceGrid() { return Form4().StringGrid1; }
};

TEST_F(ReplaceWindow, AcceptCountsUpToTheLastValidRowAndStoresThatMany) {
  struct Cell {
    int col, row;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    int32_t rep_count;
  };
  const Case cases[] = {
      {"empty table", {}, 0},
      {"rows 1 and 5 valid", {{1, 1, "a"}, {2, 1, "b"}, {1, 5, "c"}, {4, 5, "d"}}, 5},
      {"source without replacement", {{1, 3, "src"}}, 0},
      {"replacements without source", {{2, 4, "x"}, {3, 4, "y"}}, 0},
      {"only row 30", {{1, 30, "a"}, {3, 30, "b"}}, 30},
      {"blanks count as text", {{1, 2, " "}, {2, 2, " "}}, 2},
  };
  Start();
  for (const Case& c : cases) {
    Form4().show();
    ClearGrid();
    for (const Cell& cell : c.cells) Form4().SetCell(cell.col, cell.row, cell.text);
    QTest::mouseClick(Form4().BitBtn1, Qt::LeftButton);
    EXPECT_EQ(st.RepCount, c.rep_count) << c.name;
    EXPECT_FALSE(Form4().isVisible()) << c.name;
    EXPECT_TRUE(IniHas("RepCount=" + std::to_string(c.rep_count))) << c.name;
  }
  // Rows before the last valid one are stored as they are, valid or not.
  Form4().show();
  ClearGrid();
  Form4().SetCell(1, 1, "a");
  Form4().SetCell(2, 1, "b");
  Form4().SetCell(1, 3, "lone");
  Form4().SetCell(1, 5, "c");
  Form4().SetCell(4, 5, "d");
  Form4().SetCell(1, 7, "after");
  QTest::mouseClick(Form4().BitBtn1, Qt::LeftButton);
  EXPECT_EQ(st.RepCount, 5);
  for (const char* line : {"Src_3=lone", "Src_4=", "DstMac_5=d"}) EXPECT_TRUE(IniHas(line)) << line;
  EXPECT_FALSE(IniHas("Src_7=after"));
}

TEST_F(ReplaceWindow, AnEditInProgressIsKept) {
  Start();
  Form4().show();
  Form4().SetCell(1, 1, "src");
  ASSERT_NE(TypeInto(2, 1, "typed"), nullptr);
  Form4().BitBtn1->click();  // as its Alt key does: the focus stays in the cell
  EXPECT_EQ(Form4().Cell(2, 1), "typed");
  EXPECT_EQ(st.RepCount, 1);
  EXPECT_TRUE(IniHas("DstTrn_1=typed"));

  // The close box saves nothing, but the run still sees the cell.
  Form4().show();
  ASSERT_NE(TypeInto(3, 2, "koi"), nullptr);
  Form4().SetCell(1, 2, "more");
  Form4().close();
  EXPECT_EQ(Form1().GridCell(3, 2), "koi");
  EXPECT_EQ(st.RepCount, 1);
  EXPECT_FALSE(IniHas("Src_2=more"));
}

TEST_F(ReplaceWindow, OpeningReloadsEverySettingAndNumbersTheStoredRows) {
  WriteIni(
      "[Regims]\nSource=/stored\n[UserReplace]\nRepCount=3\nSrc_1=один\nDstKoi_1=один-k\n"
      "Src_2=two\nDstMac_2=two-m\n");
  Start();
  Form1().EditSource->setText("/changed/");
  Form4().SetCell(1, 2, "edited, not saved");
  Form4().SetCell(1, 5, "beyond RepCount");
  bool shown = false;
  WhenModal([&](QWidget* modal) {
    shown = modal == &Form4();
    EXPECT_EQ(U(Form4().Cell(1, 1)), "один");
    EXPECT_EQ(U(Form4().Cell(3, 1)), "один-k");
    EXPECT_EQ(Form4().Cell(1, 2), "two");
    EXPECT_EQ(Form4().Cell(1, 5), "beyond RepCount");
    EXPECT_EQ(Form4().Cell(0, 1), "1");
    EXPECT_EQ(Form4().Cell(0, 3), "3");
    EXPECT_EQ(Form4().Cell(0, 4), "");
    EXPECT_EQ(U(Form4().Cell(0, 0)), "№");
    EXPECT_EQ(U(Form4().Cell(1, 0)), "Исходная (1251)");
    EXPECT_EQ(Form4().Cell(4, 0), "Macintosh");
    EXPECT_EQ(Form1().EditSource->text(), "/stored/");
    Form4().BitBtn1->click();
  });
  QTest::mouseClick(Form1().BitBtnRepl, Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(Form4().isVisible());
  EXPECT_EQ(st.RepCount, 2);  // row 3 was empty, row 5 has no replacement
}

}  // namespace
}  // namespace ls::test
