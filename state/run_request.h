#pragma once
// What one press of Create asks for: every input of a run, taken once when
// the run starts (from the window's controls, from lingsite-batch's options
// and settings, or straight from a test). The checks, the passes, the
// engine and stage 3 read their inputs here and nowhere else.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace ls {

enum class Variant { Translate, Koi8, Mac };
constexpr Variant kVariants[] = {Variant::Translate, Variant::Koi8, Variant::Mac};

constexpr int kUserRows = 30;  // data rows of the replacement table

// A row of the user replacement table, columns 1 to 4: the string looked
// for, then its replacements in the translation, KOI8-R and Macintosh
// variants.
using UserRow = std::array<Bytes, 4>;
using UserRows = std::array<UserRow, kUserRows>;  // rows 1 to 30

// A row a run takes and the settings count: column 1 filled and at least
// one of columns 2 to 4. A cell is filled when it holds any character, a
// blank too. cell(col) gives column col's text, read in this order and only
// as far as the answer needs.
template <class Cell>
bool RowValid(Cell cell) {
  return !cell(1).empty() && (!cell(2).empty() || !cell(3).empty() || !cell(4).empty());
}
inline bool RowValid(const UserRow& row) {
  return RowValid([&row](int col) -> const Bytes& { return row[static_cast<size_t>(col - 1)]; });
}

struct RunRequest {
  // The tree. The two folders lower-cased with a final separator (empty
  // when not given), and as the user spelt them: a run resolves each by
  // its spelling (FolderSpelling).
  Bytes SourceDir, DestDir;
  Bytes SourceTyped, DestTyped;
  Bytes StartPage;       // its links to itself are kept
  BytesList Extensions;  // of hypertext files, one a line, without the dot

  // The variant pages: which are written, their names' suffixes, the
  // user's rows (all 30 as given; the driver takes the valid ones), and
  // web names (the destination spelled as the source is on disk, the
  // written pages' links checked and spelled likewise).
  std::array<bool, 3> Variants{true, true, true};  // by Variant
  Bytes AddT = "_t", AddK = "_k", AddM = "_m";
  UserRows Rows;
  bool WebNames = false;

  // Stage 3: the command sequence file and the translator's priority
  // (0 realtime, 1 high, 2 normal, 3 idle).
  Bytes SeqName;
  uint8_t Priority = 2;

  // Threads stage 1 copies files on and stage 2 runs its pages on: 1 in the
  // desktop program, which runs on its window's thread alone.
  unsigned Workers = 1;

  bool Ticked(Variant v) const { return Variants[static_cast<size_t>(v)]; }
  bool AnyTicked() const { return Variants[0] || Variants[1] || Variants[2]; }
};

}  // namespace ls
