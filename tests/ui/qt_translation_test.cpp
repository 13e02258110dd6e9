// Qt's own texts (file dialogs, their buttons) follow the user's language
// and otherwise speak Russian, as the program does.
#include "ui/qt_translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace ls::test {
namespace {

TEST(QtTranslation, QtSpeaksTheUsersLanguageOrElseRussian) {
  struct Case {
    QLocale locale;
    const char* cancel;
  };
  const Case cases[] = {
      {QLocale::c(), "Отмена"},                 // a system without a language setting
      {QLocale(QLocale::Esperanto), "Отмена"},  // a language Qt has no texts for
      {QLocale(QLocale::Russian, QLocale::Russia), "Отмена"},
      {QLocale(QLocale::German, QLocale::Germany), "Abbrechen"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QTranslator> installed(ui::InstallQtTranslation(c.locale));
    ASSERT_NE(installed, nullptr) << c.locale.name().toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.cancel)
        << c.locale.name().toStdString();
  }
}

}  // namespace
}  // namespace ls::test
