/*
 * Picks Qt's message file for a locale from Qt's own translations folder and installs it.
 */
#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace ls::ui {

QTranslator* InstallQtTranslation(const QLocale& locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(QCoreApplication::instance());
  // Russian is tried once the locale's own file, such as qtbase_de for German, fails to load.
  if (translator->load(locale, "qtbase", "_", folder) ||
      translator->load(QLocale(QLocale::Russian), "qtbase", "_", folder)) {
    QCoreApplication::installTranslator(translator);
    return translator;
  }
  delete translator;
  return nullptr;
}

}  // namespace ls::ui
