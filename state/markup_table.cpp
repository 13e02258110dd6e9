/*
 * Collects the rows of strings to replace, then prepares them for matching and writes them out.
 * Complete has to follow the last Add: until then sources keep their case and lengths stay zero.
 */
#include "state/markup_table.h"

#include <utility>

#include "platform/cp1251.h"
#include "platform/text_lines.h"

namespace ls {

bool MarkupTable::Add(Bytes src, Bytes trn, Bytes koi, Bytes mac, RowKind kind) {
  // With 1001 rows held, the next one is refused.
  if (rows_.size() >= static_cast<size_t>(kMaxMarkupRows)) return false;
  MarkupRow row{std::move(src), std::move(trn), std::move(koi), std::move(mac)};
  row.kind = kind;
  rows_.push_back(std::move(row));
  return true;
}

void MarkupTable::Complete() {
  for (MarkupRow& r : rows_) {
    // Lower-cased before the lengths are taken, so len_src describes the stored text; the
    // replacements keep their case.
    r.src = cp1251::Lower(r.src);
    r.len_src = static_cast<int32_t>(r.src.size());
    r.len_trn = static_cast<int32_t>(r.trn.size());
    r.len_koi = static_cast<int32_t>(r.koi.size());
    r.len_mac = static_cast<int32_t>(r.mac.size());
  }
}

void MarkupTable::Save(FileSystem& fs, const Bytes& folder) const {
  BytesList lines;
  lines.reserve(rows_.size());
  // A row might read "a.htm||a_t.htm|a_k.htm|a_m.htm"; the double bar sets the source apart from
  // its replacements.
  for (const MarkupRow& r : rows_) lines.push_back(Cat(r.src, "||", r.trn, "|", r.koi, "|", r.mac));
  fs.WriteFile(folder + "replace.txt", JoinList(lines), folder);
}

BytesList MarkupTable::Sources() const {
  BytesList out;
  out.reserve(rows_.size());
  for (const MarkupRow& r : rows_) out.push_back(r.src);
  return out;
}

}  // namespace ls
