#include "support/program_fixture.h"

#include <QApplication>
#include <QTimer>

#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace ls::test {

ProgramTest::ProgramTest() {
  ui::MessageBox::ResetForTests();
  // A box the test did not expect is cancelled rather than left waiting.
  ui::MessageBox::SetAnswerAll(true, Answer::Cancel);
  ui::FileDialog::ResetForTests();
  // Everything in the program's folder, as in a build tree.
  st.Dirs = {"/home/anna/", home.Root(), home.Root(), home.Root() + "lingsite.txt"};
}

ProgramTest::~ProgramTest() {
  program_.reset();
  ui::MessageBox::ResetForTests();
  ui::FileDialog::ResetForTests();
}

void ProgramTest::Start() {
  program_ = std::make_unique<ui::Program>(st);
  program_->main_window.SetPacing(false);
  program_->main_window.show();
  program_->main_window.activateWindow();
  QApplication::processEvents();
}

void ProgramTest::WriteIni(const std::string& utf8_lines) {
  Bytes text;
  for (char c : W(utf8_lines)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  home.Write("lingsite.ini", text);
}

std::string ProgramTest::IniText() const {
  return home.Exists("lingsite.ini") ? U(home.Read("lingsite.ini")) : std::string();
}

void ProgramTest::WhenModal(std::function<void(QWidget*)> act) {
  // Handlers may handle events before their window is up: wait for it.
  QTimer::singleShot(0, qApp, [act] {
    if (QWidget* modal = QApplication::activeModalWidget()) act(modal);
    else WhenModal(act);
  });
}

std::string Utf8(const QString& s) { return s.toStdString(); }

}  // namespace ls::test
