#pragma once
// The help window: the help text beside the program, and the authors' web
// address, which opens in the desktop's browser.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <functional>

#include "state/run_state.h"

namespace ls::ui {

class HelpDialog : public QDialog {
  Q_OBJECT
 public:
  HelpDialog(RunState& st, QWidget* parent = nullptr);

  QPlainTextEdit* HelpText;
  QLabel* AddressLink;
  QPushButton* BackButton;

  // Every showing: reload the help text.
  void LoadHelpText();

  // Test hook: while set, addresses go to it instead of the desktop's
  // browser. An empty function restores the browser.
  using UrlOpener = std::function<void(const QUrl&)>;
  static void SetUrlOpenerForTests(UrlOpener opener);

 public slots:
  void OpenAddress();
  void Back();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  RunState& st_;
};

}  // namespace ls::ui
