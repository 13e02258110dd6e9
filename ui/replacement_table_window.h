#pragma once
// The user replacement table: up to 30 rows of a source string and its
// replacements in the translation, KOI8-R and Macintosh variants. The grid's
// cells are where the rows live; a run reads them from here.
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

#include "platform/bytes.h"

namespace ls::ui {

class MainWindow;

// The grid, able to hand over a cell that is still being edited.
class ReplacementGrid : public QTableWidget {
  Q_OBJECT
 public:
  using QTableWidget::QTableWidget;
  void CommitOpenEditor();
};

class ReplacementTableWindow : public QDialog {
  Q_OBJECT
 public:
  // `main` keeps the settings the table belongs to.
  ReplacementTableWindow(MainWindow& main, QWidget* parent = nullptr);

  ReplacementGrid* Grid;
  QPushButton* AcceptButton;

  // Every showing: reload the settings and prepare the grid.
  void Reload();

  // Cell (col, row) as the settings and the run count them: row 0 the
  // header, column 0 the row numbers, rows 1 to 30 the data rows; other
  // cells are empty and take nothing.
  Bytes Cell(int col, int row) const;
  void SetCell(int col, int row, const Bytes& text);

 public slots:
  void KeepScrolledLeft();  // the grid never scrolls sideways
  void SaveAndClose();      // "&Принять"

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

 private:
  void BuildGrid();
  QTableWidgetItem* Item(int col, int row) const;

  MainWindow& main_;
};

}  // namespace ls::ui
