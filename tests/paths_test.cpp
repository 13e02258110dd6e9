/*
 * Checks the text rules that file names and line lists follow, with fixed inputs and no disk
 * access. The path tests show how the last component is split at its last dot, and how that split
 * drives the suffix for variants and the match against the user's extensions. A destination path
 * is then made from a source path, and the last test covers the split of a text into lines and its
 * join back.
 */
#include <gtest/gtest.h>

#include "platform/text_lines.h"
#include "state/paths.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

// Only the last dot of the last component counts: INDEX.OLD.HTML gives .HTML, while the dot in the
// folder a.b gives README no extension. The result keeps its dot, so a name ending in one gives a
// lone dot, not an empty text.
TEST(Paths, ExtensionIsTakenFromTheLastComponent) {
  struct Case {
    const char* path;
    const char* ext;
  };
  for (const Case c : {Case{"/site/DOCS/PAGE.HTM", ".HTM"}, Case{"/a.b/README", ""},
                       Case{"/a/INDEX.OLD.HTML", ".HTML"}, Case{"/a/.", "."}, Case{"/a/..", "."},
                       Case{"/a/IMAGES.OLD", ".OLD"}, Case{"NAME.", "."}, Case{"", ""}}) {
    EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
  }
  // NAME. and the two dot entries share the extension ".", so the extension alone cannot tell them
  // apart and IsDotEntry has to look at the whole component.
  EXPECT_TRUE(IsDotEntry("/a/."));
  EXPECT_TRUE(IsDotEntry("/a/.."));
  EXPECT_FALSE(IsDotEntry("/a/.HIDDEN"));
  EXPECT_FALSE(IsDotEntry("/a/NOTES."));  // an ordinary name on this system
}

// A name without an extension gets the suffix at its end. The dot in the folder x.y must not draw
// the suffix into the middle of the path.
TEST(Paths, AddToFilenameInsertsBeforeTheExtension) {
  struct Case {
    const char* name;
    const char* suffix;
    const char* out;
  };
  for (const Case c :
       {Case{"INDEX.HTM", "_t", "INDEX_t.HTM"},
        Case{"/a/DOCS/PAGE.HTM", "_t", "/a/DOCS/PAGE_t.HTM"}, Case{"A.B.HTM", "_k", "A.B_k.HTM"},
        Case{"/x.y/README", "_m", "/x.y/README_m"}, Case{"PAGE.HTM", "", "PAGE.HTM"}}) {
    EXPECT_EQ(InsertSuffix(c.name, c.suffix), c.out) << c.name;
  }
}

TEST(Paths, HtmOrNoComparesLinesAsTypedIgnoringCase) {
  // Lines are held without the dot, so htm matches .HTM, and each is compared whole: the blank in
  // the second line keeps it from matching .HTML.
  const BytesList hyp = {"htm", "Html ", ".shtml", "", test::W("ФАЙЛ")};
  struct Case {
    const char* path;
    bool hyper;
  };
  for (const Case c : {Case{"/s/PAGE.HTM", true}, Case{"/s/Page.HtM", true},
                       Case{"/s/PAGE.HTML", false},   // the line has a trailing blank
                       Case{"/s/PAGE.SHTML", false},  // the line starts with a dot
                       Case{"/s/README", false},      // the empty line matches nothing
                       Case{"/s/NAME.", false}, Case{"/s/.", false}, Case{"/s/DIR.HTM/X", false}}) {
    EXPECT_EQ(IsHypertextPath(c.path, hyp), c.hyper) << c.path;
  }
  EXPECT_TRUE(IsHypertextPath(test::W("/s/A.файл"), hyp));
}

TEST(Paths, MapToDestReplacesTheSourcePrefixByLength) {
  RunRequest req;
  req.SourceDir = "/site/";
  req.DestDir = "/out/";
  EXPECT_EQ(MapToDest(req, "/site/DOCS/PAGE.HTM"), "/out/DOCS/PAGE.HTM");
  // /site/ has six characters, so six are dropped from /SITE/X and X is left.
  EXPECT_EQ(MapToDest(req, "/SITE/X"), "/out/X");  // the prefix is not compared
  EXPECT_EQ(MapToDest(req, "/site/"), "/out/");
  // A path shorter than the prefix leaves nothing to append, and the result is the destination
  // alone.
  EXPECT_EQ(MapToDest(req, "/s"), "/out/");
}

TEST(TextLines, SplitsAtEveryKindOfBreakAndStopsAtZero) {
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (BytesList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (BytesList{"a", ""}));
  // The length is given because a plain literal would end at the zero byte, and the text after it
  // would never reach SplitLines.
  EXPECT_EQ(SplitLines(std::string("a\nb\0c\nd", 7)), (BytesList{"a", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
  EXPECT_TRUE(SplitLines(std::string("\0x", 2)).empty());
  // JoinList ends every entry with a break, so an empty last entry survives a split; MultiLineText
  // puts breaks only between entries.
  EXPECT_EQ(JoinList({"a", ""}), "a\r\n\r\n");
  EXPECT_EQ(JoinList({}), "");
  EXPECT_EQ(MultiLineText({"htm", "html"}), "htm\r\nhtml");
}

}  // namespace
}  // namespace ls
