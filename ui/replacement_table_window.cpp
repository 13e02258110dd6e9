/*
 * Shows the user's replacement rows in a grid whose items are the storage itself. Each showing has
 * the main window load the settings, which come back into the grid through SetCell; accepting
 * recounts the rows and has the main window save them, reading through Cell. Text in an open cell
 * editor is not yet in its item, so CommitOpenEditor must run before cells are read or the window
 * closes. Cell and SetCell count rows from the header, one more than the grid's own row.
 */
#include "ui/replacement_table_window.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <string>

#include "platform/cp1251_literal.h"
#include "settings/replace_table.h"
#include "ui/dialog_frame.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/window_look.h"

namespace ls::ui {
namespace {

// The number column and four text columns: 20 + 4 * 120 = 500 pixels, within the grid's 518 beside
// the scroll bar.
constexpr int kColumns = 5;

// Esc in a cell being edited keeps what was typed there: the edit stays
// open.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // True swallows the key before the base filter sees it, which would close the editor and drop
  // the typed text.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (IsCancelPress(event)) return true;
    return QStyledItemDelegate::eventFilter(editor, event);
  }
};

}  // namespace

void ReplacementGrid::CommitOpenEditor() {
  // With no cell being edited there is nothing to hand over, so a second call, as when
  // SaveAndClose ends in done, does no harm.
  if (state() != QAbstractItemView::EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  // The text goes into the item before the editor closes; closing alone would not store it.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

ReplacementTableWindow::ReplacementTableWindow(MainWindow& main, QWidget* parent)
    : QDialog(parent),
      Grid(new ReplacementGrid(kUserRows, kColumns, this)),
      AcceptButton(new QPushButton(Shown("&Принять"_w), this)),
      main_(main) {
  setWindowTitle(Shown(" Пользовательская замена символов в файлах гипертекста"_w));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  IgnoreEscape(this);
  BuildGrid();
  AcceptButton->setGeometry(534, 9, 91, 24);
  AcceptButton->setToolTip(Shown("Принять изменения"_w));
  AcceptButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  // Otherwise Enter pressed elsewhere in the dialog could press this button and close the window.
  AcceptButton->setAutoDefault(false);
  connect(AcceptButton, &QPushButton::clicked, this, &ReplacementTableWindow::SaveAndClose);
  setTabOrder(Grid, AcceptButton);
  FixAndCentre(this, 632, 297);
}

void ReplacementTableWindow::BuildGrid() {
  QTableWidget* g = Grid;
  g->setGeometry(7, 9, 518, 277);
  g->setFont(WindowFont(true));
  g->setToolTip(
      Shown("Пользовательская замена символов в гипертекстовых \r\n"
            "файлах - не более 30 соответствий (для редактирования \r\n"
            "дважды щелкните левой кнопкой мыши)"_w));
  g->setShowGrid(true);
  g->setTabKeyNavigation(true);
  // The view does not own its delegate; the grid as parent is what frees it.
  g->setItemDelegate(new CellDelegate(g));
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                     QAbstractItemView::AnyKeyPressed);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  g->verticalHeader()->hide();
  g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  g->verticalHeader()->setDefaultSectionSize(24);
  QHeaderView* header = g->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setFixedHeight(24);
  header->setFont(WindowFont());  // bold, "Исходная (1251)" would not fit its column
  header->setStyleSheet(
      "QHeaderView::section { background-color: rgb(0, 255, 0); color: black;"
      " border: 0; border-right: 1px solid gray; border-bottom: 1px solid gray; padding: 0 2px; }");
  for (int c = 0; c < kColumns; ++c) {
    g->setColumnWidth(c, c == 0 ? 20 : 120);
    // Header items must exist from the start: without them Item gives null for row 0 and SetCell
    // would drop the titles.
    g->setHorizontalHeaderItem(c, new QTableWidgetItem());
  }
  for (int r = 0; r < kUserRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem();
      if (c == 0) {  // the fixed number column: the cursor passes over it
        item->setFlags(Qt::NoItemFlags);
        item->setBackground(kLime);
        item->setForeground(QColor(Qt::black));
      }
      g->setItem(r, c, item);
    }
  // Moving to a cell partly out of view can scroll the grid sideways even with the bar hidden, so
  // each change is set back to 0. Setting 0 again signals nothing, which ends the loop.
  connect(g->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          &ReplacementTableWindow::KeepScrolledLeft);
  connect(g->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &ReplacementTableWindow::KeepScrolledLeft);
}

// Row 0 is the header and row r is grid row r - 1: row 30 is grid row 29, row 31 gives null.
QTableWidgetItem* ReplacementTableWindow::Item(int col, int row) const {
  if (col < 0 || col >= kColumns || row < 0 || row > kUserRows) return nullptr;
  return row == 0 ? Grid->horizontalHeaderItem(col) : Grid->item(row - 1, col);
}

Bytes ReplacementTableWindow::Cell(int col, int row) const {
  const QTableWidgetItem* item = Item(col, row);
  if (!item) return {};
  // Names the cell by window title, row and column header, so that a warning about its text can
  // say where it stands.
  const QString field = QString("%1, строка %2, %3")
                            .arg(windowTitle().trimmed())
                            .arg(row)
                            .arg(FromCp(TableHeader(col)));
  return ToCp(item->text(), field);
}

void ReplacementTableWindow::SetCell(int col, int row, const Bytes& text) {
  if (QTableWidgetItem* item = Item(col, row)) item->setText(FromCp(text));
}

void ReplacementTableWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Grid->setFocus();
  Grid->setCurrentCell(0, 1);  // typing goes straight into the first source string
  Reload();
}

void ReplacementTableWindow::Reload() {
  Guarded(this, [this] {
    // Goes first: it sets the row count that the numbering below uses. With a count of 3, rows 1
    // to 3 get their numbers and later rows keep what column 0 held.
    main_.LoadSettings();
    Grid->setColumnWidth(0, 20);
    for (int c = 0; c < kColumns; ++c) SetCell(c, 0, Bytes(TableHeader(c)));
    for (int i = 1; i <= std::min(main_.RepCount(), kUserRows); ++i)
      SetCell(0, i, std::to_string(i));
  });
}

void ReplacementTableWindow::KeepScrolledLeft() { Grid->horizontalScrollBar()->setValue(0); }

void ReplacementTableWindow::SaveAndClose() {
  // Cell reads the items, so the open edit must be in its item before the rows are counted.
  Grid->CommitOpenEditor();
  Guarded(this, [this] {
    // The count is set before saving because SaveSettings stores just that many rows.
    main_.SetRepCount(RecountRepCount([this](int col, int row) { return Cell(col, row); }));
    main_.SaveSettings();
    // Reached when counting and saving raised nothing; after a failure the window stays open with
    // its rows.
    accept();
  });
}

void ReplacementTableWindow::done(int result) {
  // Closed in the middle of an edit: the cell keeps what was typed, and a
  // run started afterwards uses it.
  Grid->CommitOpenEditor();
  QDialog::done(result);
}

}  // namespace ls::ui
