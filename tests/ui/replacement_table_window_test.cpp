// The user replacement table: counting and storing the rows on "Принять",
// edits in progress, and the reload at every opening.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "support/program_fixture.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace ls::test {
namespace {

// Two ways of counting meet here: SetCell and Cell take the column first and number the data rows
// from 1, while the grid's own calls take the row first and number from 0. Columns agree in both,
// with column 0 holding the row numbers, so only the row is shifted.
class ReplaceWindow : public ProgramTest {
 protected:
  void ClearGrid() {
    for (int r = 1; r <= kUserRows; ++r)
      for (int c = 1; c <= 4; ++c) ReplacementTable().SetCell(c, r, "");
  }
  // The line end is part of the search, so "RepCount=3" does not match "RepCount=30", and "Src_4="
  // matches only an empty value. Without a settings file the text is empty and the answer is
  // false.
  bool IniHas(const std::string& line) {
    return IniText().find(line + "\r\n") != std::string::npos;
  }
  // Types into a data cell through the grid's own editor, left open.
  QLineEdit* TypeInto(int col, int row, const char* text) {
    Grid()->setCurrentCell(row - 1, col);
    QTest::keyClick(Grid(), Qt::Key_F2);
    // Null when no line edit was opened over the cell, so callers assert on the result before they
    // go on.
    auto* editor = qobject_cast<QLineEdit*>(Grid()->indexWidget(Grid()->currentIndex()));
    if (editor) QTest::keyClicks(editor, text);
    return editor;
  }
  ui::ReplacementGrid* Grid() { return ReplacementTable().Grid; }
  // Keys to whatever has the focus, as a keyboard gives them.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  // The first key opens the cell's editor, which takes the focus.
  static void Type(const QString& text) {
    // The focus is looked up again for each character, because the first goes to the grid and the
    // rest must go to the editor it opened.
    for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  }
  // Press and Type need a focus widget, which exists only once the window is active; handling the
  // pending events lets the activation take effect.
  void ShowActive() {
    ReplacementTable().show();
    ReplacementTable().activateWindow();
    QApplication::processEvents();
  }
  // Column first and rows from 1, to compare directly with the numbers given to Cell.
  std::pair<int, int> Cursor() { return {Grid()->currentColumn(), Grid()->currentRow() + 1}; }
};

TEST_F(ReplaceWindow, TypingStartsInTheFirstSourceCellAndTabPassesOverTheNumbers) {
  Start();
  ShowActive();
  ClearGrid();
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  Type("src");
  Press(Qt::Key_Tab);
  Type("trn");
  for (int i = 0; i < 3; ++i) Press(Qt::Key_Tab);  // from the last column to the next row
  EXPECT_EQ(Cursor(), std::make_pair(1, 2));
  Type("next");
  Press(Qt::Key_Backtab);  // back over the numbers to the row above
  EXPECT_EQ(Cursor(), std::make_pair(4, 1));
  // Back to (1, 2), the first data cell of its row, from where Left and Home could only reach the
  // number column.
  Press(Qt::Key_Tab);
  Press(Qt::Key_Left);
  Press(Qt::Key_Home);
  EXPECT_EQ(Cursor(), std::make_pair(1, 2));
  // Item (4, 0) is the number cell of row 5; a click there must leave the cursor where it was.
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                    Grid()->visualItemRect(Grid()->item(4, 0)).center());
  EXPECT_EQ(Cursor(), std::make_pair(1, 2));
  EXPECT_EQ(ReplacementTable().Cell(1, 1), "src");
  EXPECT_EQ(ReplacementTable().Cell(2, 1), "trn");
  EXPECT_EQ(ReplacementTable().Cell(1, 2), "next");

  // Every opening starts there again.
  ReplacementTable().close();
  ShowActive();
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(ReplaceWindow, EscNeitherClosesTheWindowNorUndoesACell) {
  Start();
  ShowActive();
  ClearGrid();
  Type("kept");
  Press(Qt::Key_Escape);  // in the cell being edited
  // The editor must still have the focus with its text whole; the Tab that follows then stores the
  // text in the cell.
  const auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "kept");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Escape);  // on the grid
  EXPECT_TRUE(ReplacementTable().isVisible());
  EXPECT_EQ(ReplacementTable().Cell(1, 1), "kept");
}

TEST_F(ReplaceWindow, ACellOutsideTheCodePageIsRefusedWithAWarningAndNothingIsSaved) {
  Start();
  ShowActive();
  ClearGrid();
  ReplacementTable().SetCell(1, 1, "a");
  ReplacementTable().SetCell(1, 2, "b");
  // Grid item (1, 2) is column 2 of row 2. The text goes in as a QString because ✓ has no
  // Windows-1251 form.
  Grid()->item(1, 2)->setText(QString::fromUtf8("a✓b"));
  // Taken after the edits and just before the click, so that the comparison below covers all that
  // accepting might write.
  const std::string ini = IniText();
  QTest::mouseClick(ReplacementTable().AcceptButton, Qt::LeftButton);
  EXPECT_TRUE(ReplacementTable().isVisible());
  ASSERT_FALSE(ui::MessageBox::History().empty());
  const auto& box = ui::MessageBox::History().back();
  EXPECT_EQ(box.kind, MsgKind::Warning);
  EXPECT_NE(Utf8(box.text).find("строка 2, Translate"), std::string::npos) << Utf8(box.text);
  EXPECT_NE(Utf8(box.text).find("«✓» (U+2713)"), std::string::npos) << Utf8(box.text);
  EXPECT_EQ(IniText(), ini);
  EXPECT_EQ(Grid()->item(1, 2)->text(), QString::fromUtf8("a✓b"));  // kept as typed
}

// A row is valid when it has a source and at least one replacement, in whichever column. The count
// is the number of the last valid row, not how many there are: rows 1 and 5 give 5, not 2.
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
    ReplacementTable().show();
    // What the case before left in the table would otherwise count too: row 30 of one case would
    // hide the 2 expected of the next.
    ClearGrid();
    for (const Cell& cell : c.cells) ReplacementTable().SetCell(cell.col, cell.row, cell.text);
    QTest::mouseClick(ReplacementTable().AcceptButton, Qt::LeftButton);
    EXPECT_EQ(Main().RepCount(), c.rep_count) << c.name;
    EXPECT_FALSE(ReplacementTable().isVisible()) << c.name;
    EXPECT_TRUE(IniHas("RepCount=" + std::to_string(c.rep_count))) << c.name;
  }
  // Rows before the last valid one are stored as they are, valid or not.
  ReplacementTable().show();
  ClearGrid();
  ReplacementTable().SetCell(1, 1, "a");
  ReplacementTable().SetCell(2, 1, "b");
  ReplacementTable().SetCell(1, 3, "lone");
  ReplacementTable().SetCell(1, 5, "c");
  ReplacementTable().SetCell(4, 5, "d");
  // Row 7 has a source but no replacement, so it does not raise the count above 5 and is not
  // stored.
  ReplacementTable().SetCell(1, 7, "after");
  QTest::mouseClick(ReplacementTable().AcceptButton, Qt::LeftButton);
  EXPECT_EQ(Main().RepCount(), 5);
  // Row 3 lacks a replacement and row 4 is empty, yet both lie before row 5 and are written, row 4
  // with an empty value.
  for (const char* line : {"Src_3=lone", "Src_4=", "DstMac_5=d"}) EXPECT_TRUE(IniHas(line)) << line;
  EXPECT_FALSE(IniHas("Src_7=after"));
}

TEST_F(ReplaceWindow, AnEditInProgressIsKept) {
  Start();
  ReplacementTable().show();
  ReplacementTable().SetCell(1, 1, "src");
  ASSERT_NE(TypeInto(2, 1, "typed"), nullptr);
  ReplacementTable().AcceptButton->click();  // as its Alt key does: the focus stays in the cell
  EXPECT_EQ(ReplacementTable().Cell(2, 1), "typed");
  // Row 1 had only its source before the typing, so a count of 1 shows that the open editor's text
  // was taken in before the rows were counted.
  EXPECT_EQ(Main().RepCount(), 1);
  EXPECT_TRUE(IniHas("DstTrn_1=typed"));

  // The close box saves nothing, but the run still sees the cell.
  ReplacementTable().show();
  ASSERT_NE(TypeInto(3, 2, "koi"), nullptr);
  // With a source beside "koi" row 2 is valid and accepting would count 2; the count staying at 1
  // shows that closing did not recount.
  ReplacementTable().SetCell(1, 2, "more");
  ReplacementTable().close();
  EXPECT_EQ(Main().GridCell(3, 2), "koi");
  EXPECT_EQ(Main().RepCount(), 1);
  EXPECT_FALSE(IniHas("Src_2=more"));
}

TEST_F(ReplaceWindow, OpeningReloadsEverySettingAndNumbersTheStoredRows) {
  // The file has to be there before Start makes the windows.
  WriteIni(
      "[Regims]\nSource=/stored\n[UserReplace]\nRepCount=3\nSrc_1=один\nDstKoi_1=один-k\n"
      "Src_2=two\nDstMac_2=two-m\n");
  Start();
  Main().SourceEdit->setText("/changed/");
  ReplacementTable().SetCell(1, 2, "edited, not saved");
  // The file stores three rows, so the reload overwrites row 2 but leaves row 5 as typed.
  ReplacementTable().SetCell(1, 5, "beyond RepCount");
  // Without this flag the test would pass unnoticed if the handler, and the checks in it, never
  // ran.
  bool shown = false;
  // Queued before the click, since the click returns only after the modal window has closed; the
  // handler runs meanwhile and closes it by accepting.
  WhenModal([&](QWidget* modal) {
    shown = modal == &ReplacementTable();
    EXPECT_EQ(U(ReplacementTable().Cell(1, 1)), "один");
    EXPECT_EQ(U(ReplacementTable().Cell(3, 1)), "один-k");
    EXPECT_EQ(ReplacementTable().Cell(1, 2), "two");
    EXPECT_EQ(ReplacementTable().Cell(1, 5), "beyond RepCount");
    // Numbers run up to the stored RepCount of 3, even for the empty row 3, and row 4 has none.
    // Row 0 holds the column headings.
    EXPECT_EQ(ReplacementTable().Cell(0, 1), "1");
    EXPECT_EQ(ReplacementTable().Cell(0, 3), "3");
    EXPECT_EQ(ReplacementTable().Cell(0, 4), "");
    EXPECT_EQ(U(ReplacementTable().Cell(0, 0)), "№");
    EXPECT_EQ(U(ReplacementTable().Cell(1, 0)), "Исходная (1251)");
    EXPECT_EQ(ReplacementTable().Cell(4, 0), "Macintosh");
    EXPECT_EQ(Main().SourceEdit->text(), "/stored/");
    ReplacementTable().AcceptButton->click();
  });
  QTest::mouseClick(Main().ReplacementsButton, Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ReplacementTable().isVisible());
  EXPECT_EQ(Main().RepCount(), 2);  // row 3 was empty, row 5 has no replacement
}

}  // namespace
}  // namespace ls::test
