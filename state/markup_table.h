#pragma once
// The markup table: the strings a run looks for in the pages, each with
// what replaces it in the translation, KOI8-R and Macintosh variants. Stage
// 1 fills it (a row per distinct page name, then the user rows), completes
// it and saves it; the matcher is built from it for stage 2.
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "platform/fs.h"

namespace ls {

// Rows 0..1000; a run whose table would be longer is refused.
constexpr int kMaxMarkupRows = 1001;

// A row for one of the site's page names, or one of the user's own. A
// page name matches only as a whole name outside links to other sites; a
// user row matches anywhere.
enum class RowKind : uint8_t { User, FileName };

struct MarkupRow {
  Bytes src;            // the string looked for
  Bytes trn, koi, mac;  // its replacement in each variant
  // The four lengths in bytes, set when the table is completed; the matcher
  // goes by them.
  int32_t len_src = 0, len_trn = 0, len_koi = 0, len_mac = 0;
  RowKind kind = RowKind::User;
};

class MarkupTable {
 public:
  // Appends a row; false, and the table unchanged, when it holds
  // kMaxMarkupRows already.
  bool Add(Bytes src, Bytes trn, Bytes koi, Bytes mac, RowKind kind = RowKind::User);
  // Once every row is in: lower-cases the sources (code-page-aware) and sets
  // every row's lengths.
  void Complete();
  // Writes folder + "replace.txt", a line "src||trn|koi|mac" per row, below
  // the folder through no link; raises the platform exception when the file
  // cannot be written.
  void Save(FileSystem& fs, const Bytes& folder) const;
  void Clear() { rows_.clear(); }

  size_t Size() const { return rows_.size(); }
  const MarkupRow& operator[](size_t i) const { return rows_[i]; }
  std::vector<MarkupRow>::const_iterator begin() const { return rows_.begin(); }
  std::vector<MarkupRow>::const_iterator end() const { return rows_.end(); }
  // The sources in row order, as "markups.txt" lists them.
  BytesList Sources() const;

 private:
  std::vector<MarkupRow> rows_;
};

}  // namespace ls
