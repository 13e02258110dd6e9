#include "ui/help_dialog.h"

#include <QDesktopServices>
#include <QMouseEvent>

#include "ui/authors_address.h"
#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace ls::ui {
namespace {

HelpDialog::UrlOpener& Opener() {
  static HelpDialog::UrlOpener opener;
  return opener;
}

}  // namespace

HelpDialog::HelpDialog(RunState& st, QWidget* parent)
    : QDialog(parent),
      HelpText(new QPlainTextEdit(this)),
      AddressLink(new QLabel(kAuthorsAddress, this)),
      BackButton(PictureButton(this, QStyle::SP_ArrowBack, "&Возврат")),
      st_(st) {
  SetUpDialog(this, " Информация пользователю", 534, 391);
  Place(HelpText, 7, 7, 409, 351, "Текст описания системы");
  Place(AddressLink, 9, 368, 145, 16, "Щелкни по мне...");
  Place(BackButton, 426, 8, 102, 24, "Возврат к предыдущему окну");
  HelpText->setReadOnly(true);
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
  if (event->spontaneous()) return;
  HelpText->setFocus();
  LoadHelpText();
}

bool HelpDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AddressLink && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        AddressLink->rect().contains(mouse->position().toPoint())) {
      OpenAddress();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ls::ui
