#include "ui/help_dialog.h"

#include <QDesktopServices>
#include <QMouseEvent>

#include "ui/authors_address.h"
#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace ls::ui {
namespace {

TForm5::UrlOpener& Opener() {
  static TForm5::UrlOpener opener;
  return opener;
}

}  // namespace

TForm5::TForm5(RunState& st, QWidget* parent)
    : QDialog(parent),
      Memo1(new QPlainTextEdit(this)),
      Label1(new QLabel(kAuthorsAddress, this)),
      BitBtn1(PictureButton(this, QStyle::SP_ArrowBack, "&Возврат")),
      st_(st) {
  SetUpDialog(this, " Информация пользователю", 534, 391);
  Place(Memo1, 7, 7, 409, 351, "Текст описания системы");
  Place(Label1, 9, 368, 145, 16, "Щелкни по мне...");
  Place(BitBtn1, 426, 8, 102, 24, "Возврат к предыдущему окну");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A link's look, and wide enough for a longer address.
  Label1->setStyleSheet("color: blue; text-decoration: underline;");
  Label1->setCursor(Qt::PointingHandCursor);
  Label1->resize(std::max(145, Label1->sizeHint().width()), 16);
  Label1->installEventFilter(this);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
}

void TForm5::SetUrlOpenerForTests(UrlOpener opener) { Opener() = std::move(opener); }

void TForm5::FormActivate() {
  Guarded(this, [this] {
    Memo1->setPlainText(MemoFromFile(st_.Fs.ReadFile(st_.ProgramDir + "lingsite.txt")));
  });
}

void TForm5::Label1Click() {
  const QUrl address(QString::fromUtf8(kAuthorsAddress));
  if (Opener()) Opener()(address);
  else QDesktopServices::openUrl(address);  // what the browser makes of it is its own affair
}

void TForm5::BitBtn1Click() { close(); }

void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  Memo1->setFocus();
  FormActivate();
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && Label1->rect().contains(mouse->position().toPoint())) {
      Label1Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ls::ui
