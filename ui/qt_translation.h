#pragma once
// Qt's own texts (the file dialogs, their buttons) in the user's language,
// or in Russian, the program's own, when Qt has none for it.
#include <QLocale>
#include <QTranslator>

namespace ls::ui {

// Loads Qt's translation for the locale, falling back to Russian, and
// installs it in the application, which owns it. Nothing when neither is
// installed (the texts stay in English).
QTranslator* InstallQtTranslation(const QLocale& locale = QLocale());

}  // namespace ls::ui
