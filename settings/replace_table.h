#pragma once
// The user replacement table without its window: 30 data rows of four text
// cells (source, then the replacements for the translation, KOI8-R and
// Macintosh variants), kept in the settings and in a run's request.
#include <cstdint>

#include "platform/bytes.h"
#include "platform/ini.h"
#include "settings/settings.h"
#include "state/run_request.h"

namespace ls {

// Header text of column col (0 to 4) of the grid's fixed row.
BytesView TableHeader(int col);

// The number of rows the settings store when the table is accepted: the
// number of the last valid row among 1 to 30, or 0. cell(col, row) gives a
// cell's text; the rows are read from the last up, each only as far as
// RowValid needs.
template <class Cell>
int32_t RecountRepCount(Cell cell) {
  for (int row = kUserRows; row >= 1; --row)
    if (RowValid([&](int col) { return cell(col, row); })) return row;
  return 0;
}
inline int32_t RecountRepCount(const UserRows& rows) {
  return RecountRepCount([&rows](int col, int row) -> const Bytes& {
    return rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)];
  });
}

// Settings section UserReplace: RepCount, then for every stored row its four
// keys Src_N, DstTrn_N, DstKoi_N, DstMac_N. A count above 30 (a hand-edited
// file) is taken as 30, so neither loading nor saving goes past the table.
// Loading leaves the rows after RepCount as they are.
void LoadTableRows(const IniFile& ini, Settings& s);
void StoreTableRows(IniWriter& ini, const Settings& s);

}  // namespace ls
