// The written pages as the link pass gets them back: every path, flag,
// offset and value as it was given, however they are packed.
#include <gtest/gtest.h>

#include <random>

#include "state/written_pages.h"

namespace ls {
namespace {

// Pages as a run adds them (a copy and its variants, folders in turn) and
// what packing must survive: offsets past 4 GiB and out of order, values
// repeated, empty and longer than a block, pages read by the pass later.
std::vector<WrittenPage> SamplePages() {
  std::mt19937 rng(7);
  const Bytes big(3 << 20, 'v');
  std::vector<WrittenPage> pages;
  for (int n = 0; n < 3000; ++n) {
    WrittenPage p;
    const Bytes suffix = n % 4 ? Cat("_", std::to_string(n % 4)) : Bytes();
    p.path =
        Cat("/dst/folder", std::to_string(n / 700), "/page", std::to_string(n / 4), suffix, ".htm");
    p.koi8r = n % 4 == 2;
    p.scanned = n % 9 != 0;
    const int links = p.scanned ? static_cast<int>(rng() % 12) : 0;
    uint64_t at = n % 5 == 0 ? (uint64_t{5} << 32) : 0;
    for (int k = 0; k < links; ++k) {
      at = k == 3 ? at / 2 : at + rng() % 100000;
      Bytes value = k == 5 && n % 500 == 0 ? big : Cat("../docs/p", std::to_string(rng() % 50));
      if (k == 7) value.clear();
      p.links.push_back({at, static_cast<uint32_t>(value.size()),
                         static_cast<uint32_t>(p.values.size()), k == 0 && n % 3 == 0});
      p.values += value;
    }
    pages.push_back(std::move(p));
  }
  return pages;
}

TEST(WrittenPages, GiveBackEveryPageAsItWasAdded) {
  const std::vector<WrittenPage> given = SamplePages();
  WrittenPageList list;
  for (const WrittenPage& p : given) list.push_back(p);
  ASSERT_EQ(list.size(), given.size());
  for (int round = 0; round < 2; ++round) {  // reading leaves the list as it was
    WrittenPageList::Reader reader(list);
    WrittenPage got;
    for (const WrittenPage& want : given) {
      SCOPED_TRACE(want.path);
      ASSERT_TRUE(reader.Next(got));
      EXPECT_EQ(got.path, want.path);
      EXPECT_EQ(got.koi8r, want.koi8r);
      EXPECT_EQ(got.scanned, want.scanned);
      ASSERT_EQ(got.links.size(), want.links.size());
      for (size_t k = 0; k < want.links.size(); ++k) {
        const ScannedLink &g = got.links[k], &w = want.links[k];
        EXPECT_EQ(g.at, w.at);
        EXPECT_EQ(g.base, w.base);
        EXPECT_EQ(BytesView(got.values).substr(g.value_at, g.len),
                  BytesView(want.values).substr(w.value_at, w.len));
      }
    }
    EXPECT_FALSE(reader.Next(got));
  }
  // A value has one number, and the number gives the value back.
  const uint32_t n = list.Intern("../docs/p7");
  EXPECT_EQ(list.Intern(Bytes("../docs/p7")), n);
  EXPECT_EQ(list.Value(n), "../docs/p7");
  EXPECT_NE(list.Intern("../docs/p77"), n);

  list.clear();
  EXPECT_TRUE(list.empty());
  WrittenPage none;
  EXPECT_FALSE(WrittenPageList::Reader(list).Next(none));
}

}  // namespace
}  // namespace ls
