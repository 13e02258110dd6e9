// Stage 2 on several threads: what a stop leaves behind.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/cp1251.h"
#include "platform/text_lines.h"
#include "state/paths.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

using test::RunFixture;
using test::U;

// A stop while several workers are inside their pages: every page begun is
// listed in TransList, in walk order, with all its log lines and all its
// variants on disk; no page after it was begun at all.
TEST(ReplaceWorkers, AStopLeavesNoPageHalfListed) {
  RunFixture f;
  constexpr int kPages = 64;  // more than the workers hold in hand
  for (int i = 0; i < kPages; ++i) {
    Bytes page;
    while (page.size() < 300000)
      page += "<a href=\"p" + std::to_string((i + 1) % kPages) + ".htm\">x</a> ";
    f.tree.Write("src/p" + std::to_string(i) + ".htm", page);
  }
  f.req.Workers = 3;
  int shown = 0;
  f.view.on_events = [&] {
    // Two pages shown in stage 2: the workers are in the pages after them.
    if (f.view.StageLine().rfind("2 ", 0) == 0 && ++shown == 4) f.st.StopFlag = true;
  };
  ASSERT_EQ(StartCreateClick(f.st, f.req, f.view, f.view), RunOutcome::Stopped);

  const BytesList log = SplitLines(f.tree.Read("dst/LogFile.txt"));
  const BytesList& listed = f.st.TransList;
  ASSERT_GE(listed.size(), 2u);
  EXPECT_LT(listed.size(), static_cast<size_t>(kPages) + 1);  // start.htm and the pages
  // The variant lines of stage 2, one per variant, page by page.
  BytesList begun;
  for (const Bytes& line : log) {
    const size_t arrow = line.find(" -> ");
    if (arrow != Bytes::npos && line.size() > 6 && line.substr(line.size() - 6) == "_t.htm")
      begun.push_back(line.substr(arrow + 4));
  }
  ASSERT_EQ(begun.size(), listed.size());
  for (size_t k = 0; k < listed.size(); ++k) {
    EXPECT_EQ(cp1251::Lower(listed[k]), begun[k]) << k;
    const std::string name = U(FileNameOf(cp1251::Lower(listed[k])));
    const size_t suffix = name.rfind("_t");
    for (const char* v : {"_t", "_k", "_m"}) {
      const std::string variant = name.substr(0, suffix) + v + name.substr(suffix + 2);
      EXPECT_TRUE(f.tree.Exists("dst/" + variant)) << variant;
    }
  }
  // Nothing of a page that was not begun.
  for (int i = 0; i < kPages; ++i) {
    const std::string name = Cat("p", std::to_string(i), "_t.htm");
    const bool is_listed = std::any_of(listed.begin(), listed.end(), [&](const Bytes& e) {
      return cp1251::Lower(e).find("/" + name) != Bytes::npos;
    });
    EXPECT_EQ(f.tree.Exists("dst/" + name), is_listed) << name;
  }
}

}  // namespace
}  // namespace ls
