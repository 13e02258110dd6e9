#include "settings/replace_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/cp1251_literal.h"

namespace ls {
namespace {

constexpr BytesView kSection = "UserReplace";
constexpr std::array<BytesView, 5> kCellKeys = {"", "Src_", "DstTrn_", "DstKoi_", "DstMac_"};

Bytes CellKey(int col, int row) {
  return Cat(kCellKeys[static_cast<size_t>(col)], std::to_string(row));
}

int32_t StoredRows(int32_t rep_count) { return std::min<int32_t>(rep_count, kUserRows); }

}  // namespace

BytesView TableHeader(int col) {
  static constexpr std::array<BytesView, 5> kHeaders = {"№"_w, "Исходная (1251)"_w, "Translate",
                                                        "KOI-8", "Macintosh"};
  return col >= 0 && col < 5 ? kHeaders[static_cast<size_t>(col)] : BytesView();
}

bool CellFilled(BytesView cell) { return !cell.empty(); }

bool RowValid(const Window& win, int row) {
  return CellFilled(win.GridCell(1, row)) &&
         (CellFilled(win.GridCell(2, row)) || CellFilled(win.GridCell(3, row)) ||
          CellFilled(win.GridCell(4, row)));
}

int32_t RecountRepCount(const Window& win) {
  for (int row = kUserRows; row >= 1; --row)
    if (RowValid(win, row)) return row;
  return 0;
}

void LoadTableRows(const IniFile& ini, RunState& st, Window& win) {
  st.RepCount = StoredRows(ini.ReadInteger(kSection, "RepCount", 1));
  for (int row = 1; row <= st.RepCount; ++row)
    for (int col = 1; col <= 4; ++col)
      win.SetGridCell(col, row, ini.ReadString(kSection, CellKey(col, row), ""));
}

void StoreTableRows(IniWriter& ini, const RunState& st, const Window& win) {
  const int32_t rows = StoredRows(st.RepCount);
  ini.WriteInteger(kSection, "RepCount", rows);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= 4; ++col)
      ini.WriteString(kSection, CellKey(col, row), win.GridCell(col, row));
}

}  // namespace ls
