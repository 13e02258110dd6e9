// The settings between the main window's controls (and its dialogs') and
// the settings file, and a run's request from them.
#include "settings/config.h"
#include "ui/main_window.h"

namespace ls::ui {

Settings MainWindow::TakeSettings(int rows) const {
  Settings s;
  s.Source = {EditText(Edit::Source), source_.typed};
  s.Dest = {EditText(Edit::Dest), dest_.typed};
  s.StartPage = EditText(Edit::StartPage);
  s.SeqName = EditText(Edit::Seq);
  s.Extensions = ExtensionListText();
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= 4; ++col)
      s.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] = GridCell(col, row);
  s.WebNames = WebNamesCheck->isChecked();
  for (const Variant v : kVariants) s.Variants[static_cast<size_t>(v)] = CheckOf(v)->isChecked();
  s.AddT = add_t_;
  s.AddK = add_k_;
  s.AddM = add_m_;
  s.Priority = priority_;
  s.RepCount = rep_count_;
  return s;
}

// In ReadConfig's order. A folder field gets the spelling read, which its
// change handler lower-cases; the table's rows after RepCount stay as they
// are.
void MainWindow::ShowSettings(const Settings& s) {
  SetEditText(Edit::Source, s.Source.typed);
  SetEditText(Edit::Dest, s.Dest.typed);
  SetExtensionListText(s.Extensions);
  SetEditText(Edit::StartPage, s.StartPage);
  WebNamesCheck->setChecked(s.WebNames);
  for (const Variant v : kVariants) CheckOf(v)->setChecked(s.Variants[static_cast<size_t>(v)]);
  add_t_ = s.AddT;
  add_k_ = s.AddK;
  add_m_ = s.AddM;
  priority_ = s.Priority;
  SetEditText(Edit::Seq, s.SeqName);
  rep_count_ = s.RepCount;
  for (int row = 1; row <= s.RepCount; ++row)
    for (int col = 1; col <= 4; ++col)
      SetGridCell(col, row, s.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]);
}

void MainWindow::LoadSettings() { ShowSettings(ReadConfig(st_)); }

void MainWindow::SaveSettings() { WriteConfig(st_, TakeSettings(std::min(rep_count_, kUserRows))); }

RunRequest MainWindow::TakeRequest() const { return MakeRequest(TakeSettings(kUserRows)); }

}  // namespace ls::ui
