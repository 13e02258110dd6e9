#pragma once
// Message boxes of the four kinds the program shows, and the error box for
// the platform exception. Tests queue the next answers instead of clicking.
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

#include "state/prompter.h"

namespace ls::ui {

class MessageBox {
 public:
  // Shows a modal box with the standard caption and buttons of its kind
  // ("Warning", "Error", "Confirm"; "OK", "&Yes", "&No", "Cancel").
  static Answer Show(QWidget* parent, MsgKind kind, const QString& text);
  // The platform exception's box: an error captioned with the application
  // title.
  static void ShowError(QWidget* parent, const QString& text);

  // Test hook: while answers are queued, no box is shown; each call takes
  // the next answer and records what would have been shown.
  struct Shown {
    MsgKind kind;
    QString caption;
    QString text;
  };
  static void QueueAnswer(Answer a);
  static void SetAnswerAll(bool on, Answer a = Answer::Ok);  // answer every box
  static const std::vector<Shown>& History();
  static void ResetForTests();
};

// Runs a handler; a platform exception it raises ends it and is shown in the
// error box, as the window system's default handler would, and a text it
// cannot take from a field ends it with a warning.
void Guarded(QWidget* parent, const std::function<void()>& handler);

}  // namespace ls::ui
