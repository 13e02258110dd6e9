// The main window's controls: places, sizes, captions and hints.
#include <QStyle>

#include "platform/cp1251_literal.h"
#include "ui/main_window.h"
#include "ui/window_look.h"

namespace ls::ui {
namespace {

// Coordinates are pixels relative to the parent. The widget comes back with its own type, so that
// creating, placing and storing it can be one expression.
template <typename W>
W* Place(W* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
  return w;
}

void Hint(QWidget* w, BytesView text) { w->setToolTip(Shown(text)); }

// The frame is only a drawn border: the controls inside it are its siblings, children of the
// window, and so use window coordinates too.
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

// SP_CustomBase marks the start of Qt's range for custom pictures and is no picture itself, so it
// can stand for "no icon" here.
QPushButton* Button(QWidget* parent, BytesView caption, BytesView hint, QRect r,
                    QStyle::StandardPixmap picture = QStyle::SP_CustomBase) {
  auto* b = Place(new QPushButton(Shown(caption), parent), r.x(), r.y(), r.width(), r.height());
  Hint(b, hint);
  if (picture != QStyle::SP_CustomBase) b->setIcon(parent->style()->standardIcon(picture));
  b->setAutoDefault(false);
  return b;
}

// The box starts ticked; a caller that wants it clear has to untick it afterwards.
QCheckBox* Check(QWidget* parent, BytesView caption, BytesView hint, QRect r) {
  auto* c = Place(new QCheckBox(Shown(caption), parent), r.x(), r.y(), r.width(), r.height());
  Hint(c, hint);
  c->setChecked(true);
  return c;
}

}  // namespace

// The constructor runs this before ConnectHandlers, so the sample texts put into the edits here
// trigger no change handler, and the stored folders and names stay empty until a text is set
// later.
void MainWindow::BuildControls() {
  setWindowTitle(Shown(" Потоковое создание иноязычных версий WEB - сайта "_w));
  // CustomizeWindowHint drops the default title bar buttons, leaving just those listed; there is
  // no maximise button, as the controls have fixed places and would not grow with the window.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  // Frames first, so that the controls they surround lie above them.
  BuildFrames();
  BuildEdits();
  BuildButtons();
  BuildProgress();
  // The controls are created in a different order, so the focus order is spelled out.
  // PressAccessKey walks the same chain: for Alt+T it meets ExtensionsButton ("H&TM...") before
  // TranslateCheck ("&Translate"), so reordering this list can change what a key presses.
  QWidget* order[] = {
      SourceEdit,         SourceFolderButton, DestEdit,       DestFolderButton, ExtensionsButton,
      ReplacementsButton, TranslateCheck,     Koi8Check,      MacCheck,         StartPageEdit,
      StartPageButton,    SequenceEdit,       SequenceButton, CreateButton,     HelpButton,
      WebNamesCheck,      ExitButton,         LogView};
  // The bound keeps order[i + 1] inside the array: 18 controls make 17 links, the last from
  // ExitButton to LogView.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  // Disabling the box leaves its tick in place, and PressAccessKey passes over it while it is
  // disabled.
  MacCheck->setEnabled(false);  // until the first run ends
  // The size must cover the absolute coordinates used by the builders. CurrentActionFrame reaches
  // furthest, to x = 5 + 568 = 573 and y = 400 + 20 = 420.
  FixAndCentre(this, 578, 427);
  SourceEdit->setFocus();
}

// Neighbouring frames overlap on purpose of their coordinates: SourceFrame ends at y = 51 while
// ListsFrame starts at 42. Moving one row therefore affects the next. FieldName takes the titles
// of the first two, trimmed, as the field names in warnings.
void MainWindow::BuildFrames() {
  SourceFrame = Frame(this, " Откуда копировать "_w, 4, 1, 223, 50);
  DestFrame = Frame(this, " Куда копировать "_w, 225, 1, 224, 50);
  ListsFrame = Frame(this, "", 4, 42, 190, 46);
  VariantsFrame = Frame(this, "", 192, 42, 257, 46);
  StartPageFrame = Frame(this, "", 4, 79, 445, 50);
  SequenceFrame = Frame(this, "", 4, 120, 445, 50);
  CommandsFrame = Frame(this, "", 457, 2, 113, 168);
}

void MainWindow::BuildEdits() {
  SourceEdit = FolderEdit(this, "d:/ostrel", "Каталог исходной версии сайта"_w, {12, 20, 178, 24});
  DestEdit = FolderEdit(this, "d:/a", "Каталог готовой (сгенерированной) версии сайта"_w,
                        {233, 20, 180, 24});
  StartPageEdit = FolderEdit(this, "d:/ostrel/start.htm",
                             "Файл начальной (стартовой) страницы сайта (русский текст \r\n"
                             "переводится, ссылки на самого себя не заменяютя)"_w,
                             {11, 97, 265, 24});
  SequenceEdit = FolderEdit(this, "e:/ostrel/seq_01.seq",
                            "Имя пакетного файла программы-переводчика"_w, {11, 138, 265, 24});
  TranslateCheck =
      Check(this, "&Translate", "Подготовить переводной вариант сайта"_w, {201, 61, 90, 18});
  Koi8Check =
      Check(this, "&KOI8-R", "Подготовить вариант сайта KOI-8 (кириллица)"_w, {301, 61, 74, 18});
  MacCheck = Check(this, "&Mac", "Подготовить вариант сайта для MACINTOSH"_w, {389, 61, 53, 18});
}

// The letter after '&' becomes the Alt key that PressAccessKey looks for. FieldName reuses the
// captions of StartPageButton and SequenceButton without the '&', so rewording them also rewords
// warnings.
void MainWindow::BuildButtons() {
  // The two folder buttons have an icon and no caption, so they have no access key and their hint
  // is the only text that explains them.
  SourceFolderButton =
      Button(this, "", "Выбор исходного каталога"_w, {195, 20, 24, 24}, QStyle::SP_DirOpenIcon);
  DestFolderButton =
      Button(this, "", "Выбор целевого каталога"_w, {417, 20, 24, 24}, QStyle::SP_DirOpenIcon);
  ExtensionsButton =
      Button(this, "H&TM...", "Выбор расширений гипертекстовых файлов"_w, {11, 57, 71, 24});
  ReplacementsButton =
      Button(this, "&Замена"_w, "Пользовательская замена символов в файлах гипертекста"_w,
             {89, 57, 97, 24}, QStyle::SP_FileDialogDetailedView);
  StartPageButton = Button(this, "&Начальная страница"_w,
                           "Выбор начальной (стартовой) страницы сайта"_w, {283, 97, 158, 24});
  SequenceButton = Button(this, "&Программа перевода"_w,
                          "Выбор и редактирование пакетного файла вызова программы-переводчика"_w,
                          {283, 138, 158, 24});
  CreateButton =
      Button(this, "&Создать"_w, "Начать процедуру"_w, {466, 20, 96, 24}, QStyle::SP_MediaPlay);
  HelpButton = Button(this, "&Помощь"_w, "Помощь по функционированию системы"_w, {466, 57, 96, 24},
                      QStyle::SP_DialogHelpButton);
  WebNamesCheck = Check(this, "&Web-имена"_w,
                        "Имена каталогов и файлов как в исходном сайте, ссылки \r\n"
                        "исправлены по именам на диске: сайт работает на веб-сервере"_w,
                        {468, 100, 96, 18});
  WebNamesCheck->setChecked(false);
  ExitButton = Button(this, "&Выход"_w, "Конец работы и выход в WINDOWS"_w, {466, 138, 96, 24},
                      QStyle::SP_DialogCloseButton);
}

void MainWindow::BuildProgress() {
  StageLabel = Place(
      new QLabel(Shown("Выберите режимы и нажмите клавишу 'Создать' для начала работы"_w), this), 7,
      177, 562, 16);
  // Without this, QLabel guesses the format and would render a text that looks like HTML as
  // markup.
  StageLabel->setTextFormat(Qt::PlainText);

  LogView = Place(new QPlainTextEdit(this), 5, 199, 566, 194);
  LogView->setReadOnly(true);
  // Each log line keeps to one row, and a long one is reached with the horizontal scroll bar.
  LogView->setLineWrapMode(QPlainTextEdit::NoWrap);
  LogView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LogView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The log is read-only but still takes the focus by Tab or click, so it can be scrolled from the
  // keyboard.
  LogView->setFocusPolicy(Qt::StrongFocus);
  Hint(LogView, "Список действий по обработке файлов"_w);
  SetBackground(LogView, kAqua);

  CurrentActionFrame = Place(new QFrame(this), 5, 400, 568, 20);
  CurrentActionFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The label is a sibling of the sunken frame, not its child. Being created later it lies above
  // it, and its rectangle, y 403 to 418, stays within the frame's 400 to 420.
  CurrentActionLabel =
      Place(new QLabel(Shown("Производимое в данный момент действие"_w), this), 9, 403, 560, 15);
  CurrentActionLabel->setTextFormat(Qt::PlainText);  // ampersands shown as they are
  // Wrapped text runs on below the 15-pixel label and is cut off there; with QLabel's default
  // vertical centring, a middle part of it would show instead.
  CurrentActionLabel->setWordWrap(true);
  CurrentActionLabel->setAlignment(Qt::AlignLeft |
                                   Qt::AlignTop);  // a long text shows its first line
  CurrentActionLabel->setFont(SmallFont());
  // Changes the text colour in a copy of the palette and leaves its other colours as they were, so
  // the text is black under any desktop theme.
  QPalette p = CurrentActionLabel->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  CurrentActionLabel->setPalette(p);
  Hint(CurrentActionLabel, "Информация о текущем действии"_w);
}

}  // namespace ls::ui
