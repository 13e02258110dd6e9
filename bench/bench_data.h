#pragma once
// Realistic markup tables and pages for the benchmarks.
#include <cstdint>
#include <random>

#include "platform/bytes.h"
#include "state/run_state.h"

namespace ls::bench {

// `count` distinct page names, upper case as stage 1 gives them: stems with
// .htm and .html (one a prefix of the other), numbered series, Cyrillic
// names.
BytesList PageNames(size_t count);

// The markup table as the driver leaves it for the given page names, then
// 30 user rows (some equal to a page name but for letter case) and one
// 255-byte row: sources lower-cased, lengths set.
void FillTable(RunState& st, const BytesList& names);

// Pages of about `size` bytes, linking to the table's file-name rows:
Bytes LinkDenseHtml(const RunState& st, size_t size, std::mt19937& rng);  // a link every ~80 bytes
Bytes CyrillicProse(const RunState& st, size_t size, std::mt19937& rng);  // a link every ~3 KB
Bytes MatchDense(const RunState& st, size_t size, std::mt19937& rng);     // nothing but row sources
// A site's page: a menu of 30 links, then prose, then the footer.
Bytes SitePage(const RunState& st, size_t size, std::mt19937& rng);

// A page of exactly `size` bytes that a run changes only where the user rows
// of PlainUserRows() match: a menu of links to pages of another kind, then
// Cyrillic prose without links.
Bytes PlainSitePage(size_t size, std::mt19937& rng);
// Words the prose of PlainSitePage() is full of, for user rows.
BytesList PlainUserRowWords();

// The pieces: a list of links, and paragraphs with a link every ~3 KB.
Bytes LinkList(const RunState& st, size_t links, std::mt19937& rng);
Bytes Prose(const RunState& st, size_t size, std::mt19937& rng);

}  // namespace ls::bench
