// The main window's controls: places, sizes, captions and hints.
#include <QStyle>

#include "platform/cp1251_literal.h"
#include "ui/main_window.h"
#include "ui/window_look.h"

namespace ls::ui {
namespace {

template <typename W>
W* Place(W* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
  return w;
}

void Hint(QWidget* w, BytesView text) { w->setToolTip(Shown(text)); }

QGroupBox* Frame(QWidget* parent, BytesView title, int x, int y, int width, int height) {
  auto* box = Place(new QGroupBox(Shown(title), parent), x, y, width, height);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

QLineEdit* FolderEdit(QWidget* parent, BytesView text, BytesView hint, QRect r) {
  auto* edit = Place(new QLineEdit(Shown(text), parent), r.x(), r.y(), r.width(), r.height());
  Hint(edit, hint);
  return edit;
}

QPushButton* Button(QWidget* parent, BytesView caption, BytesView hint, QRect r,
                    QStyle::StandardPixmap picture = QStyle::SP_CustomBase) {
  auto* b = Place(new QPushButton(Shown(caption), parent), r.x(), r.y(), r.width(), r.height());
  Hint(b, hint);
  if (picture != QStyle::SP_CustomBase) b->setIcon(parent->style()->standardIcon(picture));
  b->setAutoDefault(false);
  return b;
}

QCheckBox* Check(QWidget* parent, BytesView caption, BytesView hint, QRect r) {
  auto* c = Place(new QCheckBox(Shown(caption), parent), r.x(), r.y(), r.width(), r.height());
  Hint(c, hint);
  c->setChecked(true);
  return c;
}

}  // namespace

void TForm1::BuildControls() {
  setWindowTitle(Shown(" Потоковое создание иноязычных версий WEB - сайта "_w));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  // Frames first, so that the controls they surround lie above them.
  BuildFrames();
  BuildEdits();
  BuildButtons();
  BuildProgress();
  QWidget* order[] = {EditSource,    BitBtnSource,    EditDest,        BitBtnDest,
                      BitBtnHTM,     BitBtnRepl,      CheckBoxTranslate, CheckBoxKOI8,
                      CheckBoxMacintosh, EditStartPage, BitBtnStartPage, EditSeq,
                      BitBtnSeq,     StartCreate,     BitBtnHelp,      BitBtnExit,
                      Memo1};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  CheckBoxMacintosh->setEnabled(false);  // until the first run ends
  FixAndCentre(this, 578, 427);
  EditSource->setFocus();
}

void TForm1::BuildFrames() {
  GroupBox2 = Frame(this, " Откуда копировать "_w, 4, 1, 223, 50);
  GroupBox3 = Frame(this, " Куда копировать "_w, 225, 1, 224, 50);
  GroupBox4 = Frame(this, "", 4, 42, 190, 46);
  GroupBox5 = Frame(this, "", 192, 42, 257, 46);
  GroupBox6 = Frame(this, "", 4, 79, 445, 50);
  GroupBox8 = Frame(this, "", 4, 120, 445, 50);
  GroupBox7 = Frame(this, "", 457, 2, 113, 168);
}

void TForm1::BuildEdits() {
  EditSource = FolderEdit(this, "d:/ostrel", "Каталог исходной версии сайта"_w, {12, 20, 178, 24});
  EditDest = FolderEdit(this, "d:/a", "Каталог готовой (сгенерированной) версии сайта"_w,
                        {233, 20, 180, 24});
  EditStartPage = FolderEdit(
      this, "d:/ostrel/start.htm",
      "Файл начальной (стартовой) страницы сайта (русский текст \r\nпереводится, ссылки на самого себя не заменяютя)"_w,
      {11, 97, 265, 24});
  EditSeq = FolderEdit(this, "e:/ostrel/seq_01.seq",
                       "Имя пакетного файла программы-переводчика"_w, {11, 138, 265, 24});
  CheckBoxTranslate = Check(this, "&Translate", "Подготовить переводной вариант сайта"_w,
                            {201, 61, 90, 18});
  CheckBoxKOI8 = Check(this, "&KOI8-R", "Подготовить вариант сайта KOI-8 (кириллица)"_w,
                       {301, 61, 74, 18});
  CheckBoxMacintosh = Check(this, "&Mac", "Подготовить вариант сайта для MACINTOSH"_w,
                            {389, 61, 53, 18});
}

void TForm1::BuildButtons() {
  BitBtnSource = Button(this, "", "Выбор исходного каталога"_w, {195, 20, 24, 24},
                        QStyle::SP_DirOpenIcon);
  BitBtnDest = Button(this, "", "Выбор целевого каталога"_w, {417, 20, 24, 24},
                      QStyle::SP_DirOpenIcon);
  BitBtnHTM = Button(this, "H&TM...", "Выбор расширений гипертекстовых файлов"_w,
                     {11, 57, 71, 24});
  BitBtnRepl = Button(this, "&Замена"_w, "Пользовательская замена символов в файлах гипертекста"_w,
                      {89, 57, 97, 24}, QStyle::SP_FileDialogDetailedView);
  BitBtnStartPage = Button(this, "&Начальная страница"_w,
                           "Выбор начальной (стартовой) страницы сайта"_w, {283, 97, 158, 24});
  BitBtnSeq = Button(this, "&Программа перевода"_w,
                     "Выбор и редактирование пакетного файла вызова программы-переводчика"_w,
                     {283, 138, 158, 24});
  StartCreate = Button(this, "&Создать"_w, "Начать процедуру"_w, {466, 20, 96, 24},
                       QStyle::SP_MediaPlay);
  BitBtnHelp = Button(this, "&Помощь"_w, "Помощь по функционированию системы"_w,
                      {466, 57, 96, 24}, QStyle::SP_DialogHelpButton);
  BitBtnExit = Button(this, "&Выход"_w, "Конец работы и выход в WINDOWS"_w, {466, 138, 96, 24},
                      QStyle::SP_DialogCloseButton);
}

void TForm1::BuildProgress() {
  LabelAction = Place(
      new QLabel(Shown("Выберите режимы и нажмите клавишу 'Создать' для начала работы"_w), this),
      7, 177, 562, 16);
  LabelAction->setTextFormat(Qt::PlainText);

  Memo1 = Place(new QPlainTextEdit(this), 5, 199, 566, 194);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  Hint(Memo1, "Список действий по обработке файлов"_w);
  SetBackground(Memo1, kAqua);

  Bevel1 = Place(new QFrame(this), 5, 400, 568, 20);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  LabelDown = Place(new QLabel(Shown("Производимое в данный момент действие"_w), this), 9, 403,
                    560, 15);
  LabelDown->setTextFormat(Qt::PlainText);  // ampersands shown as they are
  LabelDown->setWordWrap(true);
  LabelDown->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // a long text shows its first line
  LabelDown->setFont(SmallFont());
  QPalette p = LabelDown->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  LabelDown->setPalette(p);
  Hint(LabelDown, "Информация о текущем действии"_w);
}

}  // namespace ls::ui
