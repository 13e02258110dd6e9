/*
 * Loads and stores the user replacement rows under numbered keys, and names the grid's columns.
 * Both directions cap the row count before looping, which keeps the indexes inside the fixed-size
 * table.
 */
#include "settings/replace_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/cp1251_literal.h"

namespace ls {
namespace {

constexpr BytesView kSection = "UserReplace";
// Indexed by grid column; column 0 has no stored text, hence the empty entry. Column 2 of row 7
// gives "DstTrn_7".
constexpr std::array<BytesView, 5> kCellKeys = {"", "Src_", "DstTrn_", "DstKoi_", "DstMac_"};

Bytes CellKey(int col, int row) {
  return Cat(kCellKeys[static_cast<size_t>(col)], std::to_string(row));
}

// Only the upper end is limited; with zero or a negative count the row loops do nothing.
int32_t StoredRows(int32_t rep_count) { return std::min<int32_t>(rep_count, kUserRows); }

}  // namespace

BytesView TableHeader(int col) {
  static constexpr std::array<BytesView, 5> kHeaders = {"№"_w, "Исходная (1251)"_w, "Translate",
                                                        "KOI-8", "Macintosh"};
  // A column outside 0 to 4 gets an empty text instead of an index past the array.
  return col >= 0 && col < 5 ? kHeaders[static_cast<size_t>(col)] : BytesView();
}

void LoadTableRows(const IniFile& ini, Settings& s) {
  s.RepCount = StoredRows(ini.ReadInteger(kSection, "RepCount", 1));
  for (int row = 1; row <= s.RepCount; ++row)
    for (int col = 1; col <= 4; ++col)
      s.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] =
          ini.ReadString(kSection, CellKey(col, row), "");
}

void StoreTableRows(IniWriter& ini, const Settings& s) {
  // Capped again because RepCount may have changed since loading.
  const int32_t rows = StoredRows(s.RepCount);
  ini.WriteInteger(kSection, "RepCount", rows);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= 4; ++col)
      ini.WriteString(kSection, CellKey(col, row),
                      s.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]);
}

}  // namespace ls
