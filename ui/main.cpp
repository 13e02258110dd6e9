// lingsite: the desktop program.
#include <QApplication>
#include <QStyle>

#include "platform/app_dirs.h"
#include "platform/fs.h"
#include "ui/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The name, not the display name: some platforms append that to every
  // window's caption.
  QApplication::setApplicationName(ls::ui::ApplicationTitle());
  QApplication::setWindowIcon(app.style()->standardIcon(QStyle::SP_DriveNetIcon));

  ls::RunState st;
  st.Dirs = ls::FindAppDirs(ls::ProgramDir());
  // The first save needs the folder; when it cannot be made, that save
  // reports it.
  st.Fs.CreateFolders(st.Dirs.settings);
  ls::ui::Program program(st);
  program.main_window.show();
  return QApplication::exec();
}
