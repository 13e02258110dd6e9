/*
 * Puts up modal boxes and turns the button clicked into an Answer. Show and ShowError both ask
 * Hooked first: with an answer queued or answer-all on, the box is recorded and answered without
 * being built. The hook is one static object, so its state carries over between callers until
 * ResetForTests clears it. Guarded sits on top and turns two exception types into such boxes.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/error.h"
#include "ui/text.h"

namespace ls::ui {
namespace {

// Test-only answers; empty in the program.
struct Hook {
  std::deque<Answer> queued;
  bool answer_all = false;
  Answer all = Answer::Ok;
  std::vector<MessageBox::Shown> history;
};
Hook& TheHook() {
  static Hook hook;
  return hook;
}

// Queued answers go before the answer for all: with Yes queued and answer-all set to No, the first
// box gets Yes and the next ones No. False leaves *out untouched, and the caller must show a real
// box.
bool Hooked(MsgKind kind, const QString& caption, const QString& text, Answer* out) {
  Hook& h = TheHook();
  if (h.queued.empty() && !h.answer_all) return false;
  h.history.push_back({kind, caption, text});
  if (!h.queued.empty()) {
    *out = h.queued.front();
    h.queued.pop_front();
  } else {
    *out = h.all;
  }
  return true;
}

}  // namespace

Answer MessageBox::Show(QWidget* parent, MsgKind kind, const QString& text) {
  static const char* const kCaption[] = {"Warning", "Error", "Confirm", "Confirm"};
  // The kind is the index, so MsgKind must keep the order of these captions.
  const QString caption = kCaption[static_cast<int>(kind)];
  if (Answer a; Hooked(kind, caption, text, &a)) return a;
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  box.setIcon(kind == MsgKind::Warning ? QMessageBox::Warning
              : kind == MsgKind::Error ? QMessageBox::Critical
                                       : QMessageBox::Question);
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
  switch (kind) {
    case MsgKind::Warning:
    case MsgKind::Error: first = box.addButton("OK", QMessageBox::AcceptRole); break;
    case MsgKind::ConfirmYesNo:
      first = box.addButton("&Yes", QMessageBox::YesRole);
      second = box.addButton("&No", QMessageBox::NoRole);
      break;
    case MsgKind::ConfirmOkCancel:
      first = box.addButton("OK", QMessageBox::AcceptRole);
      second = box.addButton("Cancel", QMessageBox::RejectRole);
      break;
  }
  box.setDefaultButton(first);
  // Esc or the title bar's close button then counts as the second button, so dismissing a question
  // gives No or Cancel.
  if (second) box.setEscapeButton(second);
  box.exec();
  const bool yes = box.clickedButton() == first;
  switch (kind) {
    case MsgKind::ConfirmYesNo: return yes ? Answer::Yes : Answer::No;
    case MsgKind::ConfirmOkCancel: return yes ? Answer::Ok : Answer::Cancel;
    default: return Answer::Ok;
  }
}

// The answer is dropped, but a queued one is still used up: a test must queue one for this box
// too.
void MessageBox::ShowError(QWidget* parent, const QString& text) {
  const QString caption = QApplication::applicationName();
  if (Answer a; Hooked(MsgKind::Error, caption, text, &a)) return;
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
  box.addButton("OK", QMessageBox::AcceptRole);
  box.exec();
}

void MessageBox::QueueAnswer(Answer a) { TheHook().queued.push_back(a); }

void MessageBox::SetAnswerAll(bool on, Answer a) {
  TheHook().answer_all = on;
  TheHook().all = a;
}

const std::vector<MessageBox::Shown>& MessageBox::History() { return TheHook().history; }

void MessageBox::ResetForTests() { TheHook() = Hook{}; }

// An exception of another type passes through to the caller.
void Guarded(QWidget* parent, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const PlatformError& e) {
    MessageBox::ShowError(parent, FromCp(e.what()));
  } catch (const UnspellableText& e) {
    MessageBox::Show(parent, MsgKind::Warning, e.Warning());
  }
}

}  // namespace ls::ui
