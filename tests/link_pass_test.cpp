// The link pass: byte for byte on a table of pages, the counts and the list
// of links that lead nowhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "run/engine/koi8r.h"
#include "run/links/html_links.h"
#include "run/links/link_memo.h"
#include "run/links/link_pass.h"
#include "support/run_fixture.h"

namespace ls {
namespace {

using test::U;
using test::W;

Bytes K(std::string_view utf8) { return EncodeKoi8r(W(utf8)); }

// A page for the pass; with `piece`, its links found beforehand from pieces
// of that size, as the engine finds them while it writes.
WrittenPage Page(const Bytes& path, bool koi8r, BytesView content = {}, size_t piece = 0) {
  WrittenPage page;
  page.path = path;
  page.koi8r = koi8r;
  if (piece == 0) return page;
  LinkScanner scanner;
  for (size_t at = 0; at < content.size(); at += piece) scanner.Feed(content.substr(at, piece));
  scanner.Finish(page);
  return page;
}

// Pieces of any size find the same links as the whole page: tags, comments
// and script text cut anywhere, some tags longer than a piece's head.
TEST(LinkScanner, PiecesFindWhatTheWholePageHas) {
  Bytes page;
  for (int k = 0; k < 1500; ++k) {
    const Bytes n = std::to_string(k);
    page.append("<a href=\"p").append(n).append(".htm\">").append(k * 7 % 97, 'x');
    if (k % 5 == 0) page.append("<!-- <a href=\"no.htm\"> -->");
    if (k % 7 == 0) page.append("<script>s='<a href=\"no.htm\">'</script>");
    page.append("<IMG\n src='i").append(n).append(".gif' alt=\"").append(k * 131 % 9000, 'y');
    page.append("\">");
  }
  WrittenPage whole;
  LinkScanner one;
  one.Feed(page);
  one.Finish(whole);
  ASSERT_EQ(whole.links.size(), 3000u);
  for (const size_t piece : {4095, 4096, 4097, 5000, 65536}) {
    SCOPED_TRACE(piece);
    const WrittenPage cut = Page("p.htm", false, page, piece);
    EXPECT_EQ(cut.values, whole.values);
    ASSERT_EQ(cut.links.size(), whole.links.size());
    for (size_t i = 0; i < cut.links.size(); ++i) {
      EXPECT_EQ(cut.links[i].at, whole.links[i].at);
      EXPECT_EQ(cut.links[i].len, whole.links[i].len);
    }
  }
}

// Keys found again after the memo has grown many times, whatever their
// hashes share; outcomes stay where they were given out.
TEST(LinkMemo, FindsEveryKeyAgainAndKeepsItsOutcomes) {
  LinkMemo memo;
  std::vector<const LinkOutcome*> given;
  const auto hash = [](size_t k) { return k % 3 == 0 ? size_t{7} : std::hash<size_t>{}(k); };
  for (size_t k = 0; k < 5000; ++k) {
    const Bytes key = "key" + std::to_string(k);
    ASSERT_EQ(memo.Find(key, hash(k)), nullptr);
    const LinkFate fate = k % 2 ? LinkFate::Nowhere : LinkFate::Rewritten;
    given.push_back(&memo.Add(key, hash(k), {fate, key, {}}));
  }
  for (size_t k = 0; k < 5000; ++k) {
    const LinkOutcome* o = memo.Find("key" + std::to_string(k), hash(k));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o, given[k]);
    EXPECT_EQ(o->fate, k % 2 ? LinkFate::Nowhere : LinkFate::Rewritten);
    if (k % 2 == 0) {
      EXPECT_EQ(o->text, "key" + std::to_string(k));
    }
  }
  EXPECT_EQ(memo.Find("key5000", hash(5000)), nullptr);
  // Full after its share; forgotten, it starts again.
  for (size_t k = 5000; !memo.Full(); ++k)
    memo.Add(Cat("key", std::to_string(k)), hash(k), {LinkFate::Rewritten, "x", {}});
  memo.Forget();
  EXPECT_FALSE(memo.Full());
  EXPECT_EQ(memo.Find("key1", hash(1)), nullptr);
  EXPECT_EQ(memo.Add("key1", hash(1), {LinkFate::Exact, {}, "p"}).path, "p");
  EXPECT_EQ(memo.Find("key1", hash(1))->path, "p");
}

struct LinkPass : test::RunFixture {
  LinkPass() {
    for (const char* file : {"dst/Docs/Page.htm", "dst/Docs/Index.htm", "dst/Статьи/Обзор.htm",
                             "dst/images/Logo.GIF", "dst/Dup.htm", "dst/dup.htm"})
      tree.Write(file, "");
  }
};

TEST(LinkPass, SpellsLinksAsTheNamesAreOnDiskAndChangesNothingElse) {
  struct Case {
    const char* name;
    Bytes page, expected;
    bool koi8r = false;
    uint64_t exact = 0, rewritten = 0, nowhere = 0;
  };
  const Case cases[] = {
      {"quoted", "<a href=\"docs/page.htm\">x</a>", "<a href=\"Docs/Page.htm\">x</a>", false, 0, 1},
      {"single-quoted and unquoted, upper-case tags and attributes",
       "<IMG SRC='IMAGES/logo.gif'><A Href=DOCS/INDEX.HTM>x</A>",
       "<IMG SRC='images/Logo.GIF'><A Href=Docs/Index.htm>x</A>", false, 0, 2},
      {"query and fragment kept", "<a href=\"docs/page.htm?a=B&amp;c=D#Top\">",
       "<a href=\"Docs/Page.htm?a=B&amp;c=D#Top\">", false, 0, 1},
      {"character references in their own form", "<a href=\"d&#111;cs/p&#x41;ge.htm\">",
       "<a href=\"D&#111;cs/P&#97;ge.htm\">", false, 0, 1},
      {"percent-escapes in their own form",
       "<a href=\"%d1%81%d1%82%d0%b0%d1%82%d1%8c%d0%b8/%D0%9E%D0%B1%D0%B7%D0%BE%D1%80.htm\">",
       "<a href=\"%d0%a1%d1%82%d0%b0%d1%82%d1%8c%d0%b8/%D0%9E%D0%B1%D0%B7%D0%BE%D1%80.htm\">",
       false, 0, 1},
      {"a base and a link from it", "<base href=\"docs/\"><a href=\"page.htm\">",
       "<base href=\"Docs/\"><a href=\"Page.htm\">", false, 0, 2},
      {"from the root, and ..", "<a href=\"/DOCS/page.htm\"><a href=\"docs/../dup.htm\">",
       "<a href=\"/Docs/Page.htm\"><a href=\"Docs/../dup.htm\">", false, 0, 2},
      {"a refresh", "<meta http-equiv=\"Refresh\" content=\"0; URL=docs/page.htm\">",
       "<meta http-equiv=\"Refresh\" content=\"0; URL=Docs/Page.htm\">", false, 0, 1},
      {"a KOI8-R page into a Cyrillic folder",
       "<a href=\"" + K("статьи/обзор.htm") + "\">" + K("Обзор «1»") + "</a>",
       "<a href=\"" + K("Статьи/Обзор.htm") + "\">" + K("Обзор «1»") + "</a>", true, 0, 1},
      {"other sites and the page itself",
       "<a href=\"http://x.ru/DOCS/PAGE.HTM\"><a href=//x.ru/d><a href=\"mailto:a@b\">"
       "<a href=\"#top\"><a href=\"\">",
       "<a href=\"http://x.ru/DOCS/PAGE.HTM\"><a href=//x.ru/d><a href=\"mailto:a@b\">"
       "<a href=\"#top\"><a href=\"\">"},
      {"comments and scripts are no links",
       "<!-- <a href=\"docs/page.htm\"> --><script>s='<a href=\"docs/page.htm\">'</script>",
       "<!-- <a href=\"docs/page.htm\"> --><script>s='<a href=\"docs/page.htm\">'</script>"},
      {"broken, and a name that two entries share ignoring case",
       "<a href=\"docs/missing.htm\"><a href=\"DUP.HTM\"><a href=\"Docs/Page.htm/x\">",
       "<a href=\"docs/missing.htm\"><a href=\"DUP.HTM\"><a href=\"Docs/Page.htm/x\">", false, 0, 0,
       3},
  };
  for (const Case& c : cases)
    for (const size_t piece : {0, 1, 3, 64}) {  // read by the pass, or found while written
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      LinkPass f;
      const std::string rel = c.koi8r ? "dst/page_k.htm" : "dst/page.htm";
      f.tree.Write(rel, c.page);
      f.st.WrittenPages.push_back(Page(f.tree.Root() + rel, c.koi8r, c.page, piece));
      BrokenLinks broken;
      const LinkCounts n = RunLinkPass(f.st, f.req, f.view, broken);
      EXPECT_EQ(f.tree.Read(rel), c.expected);
      EXPECT_EQ(n.exact, c.exact);
      EXPECT_EQ(n.rewritten, c.rewritten);
      EXPECT_EQ(n.nowhere, c.nowhere);
      EXPECT_EQ(broken.size(), c.nowhere);
    }
}

TEST(LinkPass, ReportsTheCountsAndListsTheBrokenLinks) {
  LinkPass f;
  f.tree.Write("dst/a.htm",
               "<a href=\"Docs/Page.htm\"><a href=\"docs/page.htm\"><a href=nope.htm>");
  f.tree.Write("dst/b_k.htm", "<a href=\"" + K("нет.htm") + "\">");
  for (const auto& [rel, koi8r] : {std::pair{"dst/a.htm", false}, std::pair{"dst/b_k.htm", true},
                                   std::pair{"dst/gone.htm", false}})
    f.st.WrittenPages.push_back(Page(f.tree.Root() + rel, koi8r));
  BrokenLinks broken;
  const LinkCounts n = RunLinkPass(f.st, f.req, f.view, broken);
  ReportLinks(f.st, f.req, f.view, n, broken);
  const std::vector<std::string> log = f.Log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], f.tree.Path().string() +
                        "/dst/gone.htm -> не удаётся прочитать файл, "
                        "ссылки не проверены");
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Ссылок, ведущих точно на файл: 1",
                                      "Ссылок, исправленных по написанию имён на диске: 1",
                                      "Ссылок, не ведущих ни на один файл: 2 (links.txt)"}));
  EXPECT_EQ(U(f.tree.Read("dst/links.txt")), U(f.tree.Root()) + "dst/a.htm -> nope.htm\r\n" +
                                                 U(f.tree.Root()) + "dst/b_k.htm -> нет.htm\r\n");
  // The page it could not read is the run's failure; broken links are not.
  EXPECT_EQ(f.st.FailureCount, 1u);
}

// The source held "Twin.htm" and "twin.htm"; the walk copied the first and
// passed over the second. No link leads to the one passed over, not even to
// a file of its name left in the destination by an earlier run, and a
// spelling that fits both is not taken for the one copied.
TEST(LinkPass, NoLinkLeadsToACaseTwinPassedOver) {
  for (const bool left_over : {false, true}) {
    SCOPED_TRACE(left_over ? "an earlier run's file of its name" : "the copy alone");
    LinkPass f;
    f.tree.Write("dst/Twin.htm", "");
    if (left_over) f.tree.Write("dst/twin.htm", "old");
    f.st.TwinsPassedOver.insert(f.req.SourceDir + "twin.htm");
    const Bytes page = "<a href=\"Twin.htm\"><a href=\"twin.htm\"><a href=\"TWIN.HTM\">";
    f.tree.Write("dst/a.htm", page);
    // As a run names its pages: the destination as set, then the names.
    f.st.WrittenPages.push_back(Page(f.req.DestDir + "a.htm", false));
    BrokenLinks broken;
    const LinkCounts n = RunLinkPass(f.st, f.req, f.view, broken);
    EXPECT_EQ(f.tree.Read("dst/a.htm"), page);
    EXPECT_EQ(n.exact, 1u);
    EXPECT_EQ(n.rewritten, 0u);
    EXPECT_EQ(n.nowhere, 2u);
  }
}

}  // namespace
}  // namespace ls
