// lingsite: the desktop program.
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <cstdio>
#include <cstring>

#include "platform/app_dirs.h"
#include "platform/fs.h"
#include "ui/program.h"
#include "ui/qt_translation.h"

namespace {

constexpr char kUsage[] =
    "Usage: lingsite [QT-OPTION]...\n"
    "Copy a Windows-1251 web site and write its translation, KOI8-R and\n"
    "Macintosh variant pages, from one window with a Russian interface.\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Every other option goes to Qt (-platform, -style, -display, ...).\n"
    "\n"
    "The settings file is lingsite.ini beside the program, or\n"
    "$XDG_CONFIG_HOME/lingsite/lingsite.ini (~/.config/lingsite/) when the\n"
    "program is installed or its folder is not writable. lingsite-batch does\n"
    "what the window's Create button does, from the command line.\n";

// --help and --version answer before Qt looks for a display, so that they
// work anywhere (a terminal without X, a package build running help2man).
bool AnsweredInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return std::fputs(kUsage, stdout), true;
    if (std::strcmp(argv[i], "--version") == 0)
      return std::fputs("lingsite " LINGSITE_VERSION "\n", stdout), true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredInfoOption(argc, argv)) return 0;
  QApplication app(argc, argv);
  // The name, not the display name: some platforms append that to every
  // window's caption.
  QApplication::setApplicationName(ls::ui::ApplicationTitle());
  QApplication::setWindowIcon(
      QIcon::fromTheme("lingsite", app.style()->standardIcon(QStyle::SP_DriveNetIcon)));
  ls::ui::InstallQtTranslation();

  ls::RunState st;
  st.Dirs = ls::FindAppDirs(ls::ProgramDir());
  // The first save needs the folder; when it cannot be made, that save
  // reports it.
  st.Fs.CreateFolders(st.Dirs.settings);
  ls::ui::Program program(st);
  program.main_window.show();
  return QApplication::exec();
}
