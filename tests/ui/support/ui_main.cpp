// One QApplication for every window test, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/program.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(ls::ui::ApplicationTitle());
  // A test that closes the main window must not end the event loops of the
  // tests after it.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
