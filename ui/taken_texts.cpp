/*
 * Reads the window's texts and drops the results: the reading itself is the check.
 */
#include "ui/taken_texts.h"

#include <algorithm>

#include "settings/config.h"

namespace ls::ui {
namespace {

void TakeFieldsAndList(const Window& win) {
  for (const Edit e : {Edit::Source, Edit::Dest, Edit::StartPage, Edit::Seq}) win.EditText(e);
  win.ExtensionListText();
}

void TakeRows(const Window& win, int rows) {
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= 4; ++col) win.GridCell(col, row);
}

}  // namespace

void SaveSettings(RunState& st, Window& win) {
  // Reading comes before WriteConfig, so an exception from a field or cell leaves the file
  // unwritten.
  TakeFieldsAndList(win);
  TakeRows(win, std::min(st.RepCount, kUserRows));  // the rows the file stores
  WriteConfig(st, win);
}

void CheckRunTexts(const Window& win) {
  TakeFieldsAndList(win);
  // A run's check covers the whole table, including rows beyond RepCount.
  TakeRows(win, kUserRows);
}

}  // namespace ls::ui
