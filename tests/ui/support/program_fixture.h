#pragma once
// The desktop program's six windows over a program folder of their own, with
// pacing off and every message box and file dialog answered by the test.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "state/run_state.h"
#include "support/temp_tree.h"
#include "ui/program.h"

namespace ls::test {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // Makes the windows (after the test has put its files in place), shows
  // the main window and gives it the focus.
  void Start();
  ui::MainWindow& Main() { return program_->main_window; }
  ui::ReplacementTableWindow& ReplacementTable() { return program_->replacement_window; }
  ui::Program& Windows() { return *program_; }

  // The program folder's settings file, written as given (UTF-8 in, CR LF
  // and Windows-1251 out).
  void WriteIni(const std::string& utf8_lines);
  // The settings file's text as UTF-8, empty when there is none.
  std::string IniText() const;
  // Runs `act` with the next modal window once it is up (it must close it).
  static void WhenModal(std::function<void(QWidget*)> act);

  TempTree home;  // the program's folder
  RunState st;

 private:
  std::unique_ptr<ui::Program> program_;
};

// A widget's text in UTF-8.
std::string Utf8(const QString& s);

}  // namespace ls::test
