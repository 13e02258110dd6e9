#include "ui/replacement_table_window.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <string>

#include "platform/cp1251_literal.h"
#include "settings/config.h"
#include "settings/replace_table.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/window_look.h"

namespace ls::ui {
namespace {

constexpr int kColumns = 5;

}  // namespace

void ReplaceGrid::CommitOpenEditor() {
  if (state() != QAbstractItemView::EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

TForm4::TForm4(RunState& st, Window& win, QWidget* parent)
    : QDialog(parent),
      StringGrid1(new ReplaceGrid(kUserRows, kColumns, this)),
      BitBtn1(new QPushButton(Shown("&Принять"_w), this)),
      st_(st),
      win_(win) {
  setWindowTitle(Shown(" Пользовательская замена символов в файлах гипертекста"_w));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  BuildGrid();
  BitBtn1->setGeometry(534, 9, 91, 24);
  BitBtn1->setToolTip(Shown("Принять изменения"_w));
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  BitBtn1->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm4::CloseWindow);
  setTabOrder(StringGrid1, BitBtn1);
  FixAndCentre(this, 632, 297);
}

void TForm4::BuildGrid() {
  QTableWidget* g = StringGrid1;
  g->setGeometry(7, 9, 518, 277);
  g->setFont(WindowFont(true));
  g->setToolTip(Shown(
      "Пользовательская замена символов в гипертекстовых \r\nфайлах - не более 30 соответствий (для редактирования \r\nдважды щелкните левой кнопкой мыши)"_w));
  g->setShowGrid(true);
  g->setTabKeyNavigation(true);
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
    g->setHorizontalHeaderItem(c, new QTableWidgetItem());
  }
  for (int r = 0; r < kUserRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem();
      if (c == 0) {  // the fixed number column
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(kLime);
      }
      g->setItem(r, c, item);
    }
  connect(g->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          &TForm4::StringGrid1TopLeftChanged);
  connect(g->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &TForm4::StringGrid1TopLeftChanged);
}

QTableWidgetItem* TForm4::Item(int col, int row) const {
  if (col < 0 || col >= kColumns || row < 0 || row > kUserRows) return nullptr;
  return row == 0 ? StringGrid1->horizontalHeaderItem(col) : StringGrid1->item(row - 1, col);
}

Bytes TForm4::Cell(int col, int row) const {
  const QTableWidgetItem* item = Item(col, row);
  return item ? ToCp(item->text()) : Bytes();
}

void TForm4::SetCell(int col, int row, const Bytes& text) {
  if (QTableWidgetItem* item = Item(col, row)) item->setText(FromCp(text));
}

void TForm4::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  StringGrid1->setFocus();
  FormActivate();
}

void TForm4::FormActivate() {
  Guarded(this, [this] {
    ReadConfig(st_, win_);
    StringGrid1->setColumnWidth(0, 20);
    for (int c = 0; c < kColumns; ++c) SetCell(c, 0, Bytes(TableHeader(c)));
    for (int i = 1; i <= std::min(st_.RepCount, kUserRows); ++i) SetCell(0, i, std::to_string(i));
  });
}

void TForm4::StringGrid1TopLeftChanged() { StringGrid1->horizontalScrollBar()->setValue(0); }

void TForm4::CloseWindow() {
  StringGrid1->CommitOpenEditor();
  Guarded(this, [this] {
    st_.RepCount = RecountRepCount(win_);
    WriteConfig(st_, win_);
    accept();
  });
}

void TForm4::done(int result) {
  // Closed in the middle of an edit: the cell keeps what was typed, and a
  // run started afterwards uses it.
  StringGrid1->CommitOpenEditor();
  QDialog::done(result);
}

}  // namespace ls::ui
