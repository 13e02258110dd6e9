/*
 * Shows the help text in a read-only pane and opens a web address when its label is clicked. A
 * show event from the program itself reloads the help file through the RunState reference, which
 * must outlive the dialog. Clicks on the label arrive through the event filter and lead to
 * OpenAddress, which prefers a process-wide opener function, if one is set, to the desktop's
 * browser.
 */
#include "ui/help_dialog.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QScrollBar>

#include "ui/authors_address.h"
#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/window_look.h"

namespace ls::ui {
namespace {

// Returned by reference so that the setter can replace the one function that all help dialogs
// share; it starts out empty.
HelpDialog::UrlOpener& Opener() {
  static HelpDialog::UrlOpener opener;
  return opener;
}

// The help text's lines are up to this long and laid out in columns.
constexpr int kHelpColumns = 68;

// The largest fixed-width font, up to the windows' size, in which that many
// characters fit the edit's width beside its vertical scroll bar.
QFont FittingFixedFont(const QPlainTextEdit* edit) {
  const int width = edit->width() - 2 * edit->frameWidth() -
                    edit->verticalScrollBar()->sizeHint().width() -
                    2 * static_cast<int>(edit->document()->documentMargin()) - 1;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Tries sizes downwards and stops at the first that fits; if none does, the font stays at 7
  // pixels. With a 1-pixel frame, a 16-pixel bar and a margin of 4, an edit 409 wide leaves 382,
  // about 5.6 pixels for each of the 68 columns.
  for (int pixels = WindowFont().pixelSize(); pixels > 6; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(QString(kHelpColumns, 'M')) <= width) break;
  }
  return font;
}

}  // namespace

HelpDialog::HelpDialog(RunState& st, QWidget* parent)
    : QDialog(parent),
      HelpText(new QPlainTextEdit(this)),
      AddressLink(new QLabel(kAuthorsAddress, this)),
      BackButton(PictureButton(this, QStyle::SP_ArrowBack, "&Возврат")),
      st_(st) {
  SetUpDialog(this, " Информация пользователю", 534, 391);
  IgnoreEscape(this);
  Place(HelpText, 7, 7, 409, 351, "Текст описания системы");
  Place(AddressLink, 9, 368, 145, 16, "Щелкни по мне...");
  Place(BackButton, 426, 8, 102, 24, "Возврат к предыдущему окну");
  HelpText->setReadOnly(true);
  // The fit is measured from the edit's current width, so its geometry has to be set first.
  HelpText->setFont(FittingFixedFont(HelpText));
  HelpText->setLineWrapMode(QPlainTextEdit::NoWrap);
  HelpText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  HelpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A link's look, and wide enough for a longer address.
  AddressLink->setStyleSheet("color: blue; text-decoration: underline;");
  AddressLink->setCursor(Qt::PointingHandCursor);
  AddressLink->resize(std::max(145, AddressLink->sizeHint().width()), 16);
  AddressLink->installEventFilter(this);
  connect(BackButton, &QPushButton::clicked, this, &HelpDialog::Back);
}

void HelpDialog::SetUrlOpenerForTests(UrlOpener opener) { Opener() = std::move(opener); }

void HelpDialog::LoadHelpText() {
  Guarded(this,
          [this] { HelpText->setPlainText(EditorTextFromFile(st_.Fs.ReadFile(st_.Dirs.help))); });
}

void HelpDialog::OpenAddress() {
  const QUrl address(QString::fromUtf8(kAuthorsAddress));
  if (Opener()) Opener()(address);
  else QDesktopServices::openUrl(address);  // what the browser makes of it is its own affair
}

void HelpDialog::Back() { close(); }

void HelpDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window system also sends show events, as when a minimised window is restored; reloading
  // then would lose the reader's place.
  if (event->spontaneous()) return;
  HelpText->setFocus();
  LoadHelpText();
}

bool HelpDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AddressLink && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The label receives the release even when the pointer has left it since the press, so
    // dragging away before letting go opens nothing.
    if (mouse->button() == Qt::LeftButton &&
        AddressLink->rect().contains(mouse->position().toPoint())) {
      OpenAddress();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ls::ui
