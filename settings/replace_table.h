#pragma once
// The user replacement table without its window: 30 data rows of four text
// cells (source, then the replacements for the translation, KOI8-R and
// Macintosh variants), kept in the grid of "the window".
#include <cstdint>

#include "platform/bytes.h"
#include "platform/ini.h"
#include "state/run_state.h"
#include "state/window.h"

namespace ls {

// Header text of column col (0 to 4) of the grid's fixed row.
BytesView TableHeader(int col);

// A cell counts as filled when it holds at least one character; a blank is
// a character.
bool CellFilled(BytesView cell);
// Column 1 filled and at least one of columns 2 to 4 filled.
bool RowValid(const Window& win, int row);

// The number of rows the settings store when the table is accepted: the
// number of the last valid row among 1 to 30, or 0.
int32_t RecountRepCount(const Window& win);

// Settings section UserReplace: RepCount, then for every stored row its four
// keys Src_N, DstTrn_N, DstKoi_N, DstMac_N. A count above 30 (a hand-edited
// file) is taken as 30, so neither loading nor saving goes past the table.
void LoadTableRows(const IniFile& ini, RunState& st, Window& win);
void StoreTableRows(IniWriter& ini, const RunState& st, const Window& win);

}  // namespace ls
