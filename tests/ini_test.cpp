/*
 * Runs IniFile against real files in a scratch folder: a test puts bytes there, reads or writes by
 * section and key, then checks the returned value or the file's exact bytes. Tables that touch
 * files start each row with a fresh folder, so nothing carries over. Reads fall back to the
 * caller's default, while a write that cannot be done throws PlatformError. ParseIniInteger is
 * also tested alone, on plain text.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/error.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::TempTree;
using test::U;
using test::W;

// Members are built in this order, and ini takes both fs and the root of tree, so it has to stay
// after them.
struct IniFixture {
  TempTree tree;
  FileSystem fs;
  IniFile ini{fs, tree.Root() + "lingsite.ini"};
  void Put(BytesView content) const { tree.Write("lingsite.ini", content); }
  Bytes Content() const { return tree.Read("lingsite.ini"); }
};

TEST(Ini, ReadsKeysByTheProfileRules) {
  struct Case {
    const char* name;
    Bytes content;
    Bytes section, key;
    Bytes want;  // "<default>" when the default comes back
  };
  const Bytes long_value(3000, 'x');
  const std::vector<Case> cases = {
      {"plain", "[Regims]\r\nSource=c:/x\r\n", "Regims", "Source", "c:/x"},
      {"names ignore case", "[REGIMS]\r\nsource=a\r\n", "Regims", "Source", "a"},
      {"Cyrillic names ignore case", W("[РАЗДЕЛ]\r\nКлюч=a\r\n"), W("раздел"), W("КЛЮЧ"), "a"},
      {"blanks trimmed", "[s]\r\n \t k \t=  \t v  w \v \r\n", "s", "k", "v  w"},
      {"double quotes", "[s]\r\nk=  \"  v  \"  \r\n", "s", "k", "  v  "},
      {"single quotes", "[s]\r\nk='v'\r\n", "s", "k", "v"},
      {"only a pair", "[s]\r\nk=\"v'\r\n", "s", "k", "\"v'"},
      {"a lone quote", "[s]\r\nk=\"\r\n", "s", "k", "\""},
      {"empty quotes", "[s]\r\nk=\"\"\r\n", "s", "k", ""},
      {"after the first =", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
      {"present and empty", "[s]\r\nk=\r\n", "s", "k", ""},
      {"semicolon in a value", "[s]\r\nk=;v\r\n", "s", "k", ";v"},
      {"missing key", "[s]\r\nj=1\r\n", "s", "k", "<default>"},
      {"missing section", "[t]\r\nk=1\r\n", "s", "k", "<default>"},
      {"line without =", "[s]\r\nk\r\n", "s", "k", "<default>"},
      {"comment", "[s]\r\n;k=1\r\n", "s", "k", "<default>"},
      {"key before any section", "k=1\r\n[s]\r\n", "s", "k", "<default>"},
      {"first of two keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
      {"second section of a name ignored", "[s]\r\na=1\r\n[t]\r\n[S]\r\nk=2\r\n", "s", "k",
       "<default>"},
      {"blanks around the header", "  [ \t s  ]  junk\r\nk=1\r\n", "s", "k", "1"},
      {"header without ]", "[s\r\nk=1\r\n", "s", "k", "1"},
      {"LF lines", "[s]\nj=0\nk=1\n", "s", "k", "1"},
      {"CR lines", "[s]\rj=0\rk=1\r", "s", "k", "1"},
      {"no final line break", "[s]\r\nk=1", "s", "k", "1"},
      {"at most 2047 characters", "[s]\r\nk=" + long_value + "\r\n", "s", "k",
       long_value.substr(0, 2047)},
      {"Windows-1251 value", W("[s]\r\nk=Привет\r\n"), "s", "k", W("Привет")},
  };
  for (const Case& c : cases) {
    IniFixture f;
    f.Put(c.content);
    // The marker keeps an absent key apart from a present but empty one: "k=" wants an empty
    // string, a section without k wants "dflt".
    const Bytes want = c.want == "<default>" ? "dflt" : c.want;
    EXPECT_EQ(U(f.ini.ReadString(c.section, c.key, "dflt")), U(want)) << c.name;
  }
}

TEST(Ini, MissingOrUnreadableFileGivesTheDefault) {
  IniFixture f;
  EXPECT_EQ(f.ini.ReadString("s", "k", "dflt"), "dflt");
  EXPECT_EQ(f.ini.ReadInteger("s", "k", 7), 7);
  EXPECT_FALSE(f.tree.Exists("lingsite.ini"));  // reading creates nothing
  f.tree.MakeDir("lingsite.ini");               // a folder of that name
  EXPECT_EQ(f.ini.ReadString("s", "k", "dflt"), "dflt");
}

// Decimal text must fit a signed 32-bit number, so 2147483648 is refused. Hex after $ may fill all
// 32 bits and is taken as a bit pattern: $FFFFFFFF gives -1, while $100000000 is too long. Refused
// text gives no partial number, as "1 2" shows.
TEST(Ini, IntegerForms) {
  struct Case {
    const char* text;
    std::optional<int32_t> want;
  };
  const std::vector<Case> cases = {
      {"3", 3},
      {"+5", 5},
      {"-7", -7},
      {"007", 7},
      {"258", 258},
      {"0x3", 3},
      {"0X1f", 31},
      {"$ff", 255},
      {"$FFFFFFFF", -1},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"0x", {}},
      {"$", {}},
      {"abc", {}},
      {"", {}},
      {"-", {}},
      {"1 2", {}},
      {"-0x3", {}},
      {"$-1", {}},
      {"0x1G", {}},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"$100000000", {}},
      {"1.5", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.want) << c.text;
}

// Text that is no number counts like a missing key: "empty=" gives the integer default 1, though
// ReadString returns an empty string for such a line.
TEST(Ini, IntegersAndBooleansFromTheFile) {
  IniFixture f;
  f.Put("[s]\r\nhex= 0x3 \r\nbad=abc\r\nempty=\r\ntwo=2\r\nzero=0\r\n");
  EXPECT_EQ(f.ini.ReadInteger("s", "hex", 1), 3);
  EXPECT_EQ(f.ini.ReadInteger("s", "bad", 1), 1);
  EXPECT_EQ(f.ini.ReadInteger("s", "empty", 1), 1);
  EXPECT_EQ(f.ini.ReadInteger("s", "none", -4), -4);
  // In this check and the next the default is the opposite of the expected answer, so the result
  // must come from the file.
  EXPECT_TRUE(f.ini.ReadBool("s", "two", false));
  EXPECT_FALSE(f.ini.ReadBool("s", "zero", true));
  EXPECT_TRUE(f.ini.ReadBool("s", "none", true));
  EXPECT_FALSE(f.ini.ReadBool("s", "bad", false));
}

TEST(Ini, WritesKeepEveryOtherLine) {
  struct Write {
    const char* section;
    const char* key;
    Bytes value;
  };
  struct Case {
    const char* name;
    std::optional<Bytes> before;  // nothing: no file
    std::vector<Write> writes;
    Bytes after;
  };
  // In the first row b=1 creates [S], a follows b, c opens [T], d goes back into [S] because names
  // ignore case, and the last write turns b=1 into b=5 where it stands. A new key goes after the
  // section's last key, or right below a header without keys, so comments before the next header
  // stay next to it. A value ends at its first line break or NUL and cannot add lines.
  const std::vector<Case> cases = {
      {"file created in write order",
       {},
       {{"S", "b", "1"}, {"S", "a", "2"}, {"T", "c", "3"}, {"s", "d", "4"}, {"S", "b", "5"}},
       "[S]\r\nb=5\r\na=2\r\nd=4\r\n[T]\r\nc=3\r\n"},
      {"value replaced in place, spelling of the file kept",
       "; top\r\n[s]\r\n  KEY = old \r\n; note\r\njunk\r\n\r\n[t]\r\n",
       {{"S", "key", "new"}},
       "; top\r\n[s]\r\nKEY=new\r\n; note\r\njunk\r\n\r\n[t]\r\n"},
      {"missing key after the last key of its section",
       "[s]\r\na=1\r\n; for t\r\n\r\n[t]\r\nb=2\r\n",
       {{"s", "c", "3"}},
       "[s]\r\na=1\r\nc=3\r\n; for t\r\n\r\n[t]\r\nb=2\r\n"},
      {"missing key in a section without keys",
       "[s]\r\n[t]\r\n",
       {{"s", "c", "3"}},
       "[s]\r\nc=3\r\n[t]\r\n"},
      {"missing section at the end, last line ended first",
       "[s]\r\na=1",
       {{"t", "b", "2"}},
       "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
      {"other line ends kept", "[s]\na=1\nb=2\n", {{"s", "a", "9"}}, "[s]\na=9\nb=2\n"},
      {"only the first of two keys",
       "[s]\r\nk=1\r\nk=2\r\n",
       {{"s", "k", "3"}},
       "[s]\r\nk=3\r\nk=2\r\n"},
      {"only the first section of a name",
       "[s]\r\na=1\r\n[S]\r\nk=2\r\n",
       {{"s", "k", "3"}},
       "[s]\r\na=1\r\nk=3\r\n[S]\r\nk=2\r\n"},
      {"a key before any section is no match",
       "k=0\r\n[s]\r\n",
       {{"s", "k", "1"}},
       "k=0\r\n[s]\r\nk=1\r\n"},
      {"comments and lines without = are no match",
       "[s]\r\n;k=0\r\nk\r\n",
       {{"s", "k", "1"}},
       "[s]\r\nk=1\r\n;k=0\r\nk\r\n"},
      {"value written as given", {}, {{"s", "k", "  \"q\"  "}}, "[s]\r\nk=  \"q\"  \r\n"},
      {"a value is one line",
       {},
       {{"s", "k", "a\r\nRepCount=99"}, {"s", "j", Bytes("b\0c", 3)}},
       "[s]\r\nk=a\r\nj=b\r\n"},
      {"empty file", "", {{"s", "k", "1"}}, "[s]\r\nk=1\r\n"},
  };
  for (const Case& c : cases) {
    IniFixture f;
    if (c.before) f.Put(*c.before);
    for (const Write& w : c.writes) f.ini.WriteString(w.section, w.key, w.value);
    EXPECT_EQ(f.Content(), c.after) << c.name;
  }
}

// The bytes are compared before reading back, so a mistake that writing and reading share cannot
// cancel out.
TEST(Ini, WrittenValuesReadBack) {
  IniFixture f;
  f.ini.WriteInteger("s", "n", -12);
  f.ini.WriteBool("s", "on", true);
  f.ini.WriteBool("s", "off", false);
  f.ini.WriteString("s", "w", W("Привет"));
  EXPECT_EQ(f.Content(), "[s]\r\nn=-12\r\non=1\r\noff=0\r\nw=" + W("Привет") + "\r\n");
  EXPECT_EQ(f.ini.ReadInteger("s", "n", 0), -12);
  EXPECT_EQ(f.ini.ReadString("s", "w", ""), W("Привет"));
}

// A write must go to the file found on disk; creating the asked name would leave two files that
// differ only in case.
TEST(Ini, NameResolvedIgnoringCase) {
  IniFixture f;
  f.tree.Write("LingSite.INI", "[s]\r\nk=1\r\n");
  EXPECT_EQ(f.ini.ReadString("s", "k", ""), "1");
  f.ini.WriteString("s", "k", "2");
  EXPECT_EQ(f.tree.Read("LingSite.INI"), "[s]\r\nk=2\r\n");
  EXPECT_FALSE(f.tree.Exists("lingsite.ini"));
}

// A write that cannot be done raises the platform exception and leaves the
// old file as it was, with no temporary file behind.
TEST(Ini, FailedWriteChangesNothing) {
  struct Case {
    const char* name;
    // A folder without write permission admits no new file. In a writable folder the system would
    // let a read-only file be replaced by a rename, so that row requires the write to respect the
    // file's own mode.
    mode_t file_mode, folder_mode;
  };
  for (const Case& c : {Case{"read-only folder", 0644, 0555}, Case{"read-only file", 0444, 0755}}) {
    TempTree tree;
    tree.Write("cfg/lingsite.ini", "[s]\r\nk=old\r\n");
    const auto folder = tree.Path() / "cfg";
    ::chmod((folder / "lingsite.ini").c_str(), c.file_mode);
    ::chmod(folder.c_str(), c.folder_mode);
    FileSystem fs;
    const Bytes path = tree.Root() + "cfg/lingsite.ini";
    IniFile ini(fs, path);
    try {
      ini.WriteString("s", "k", "new");
      // Records the failure without leaving the test, so the folder's mode is still restored
      // below.
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const PlatformError& e) {
      EXPECT_EQ(Bytes(e.what()), "Unable to write to " + path) << c.name;
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(tree.Read("cfg/lingsite.ini"), "[s]\r\nk=old\r\n") << c.name;
    // The one entry is the ini file; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << c.name;
  }
}

// The read-only mode turns an attempted write into an exception. The first call finds an equal
// value and must not try; the second proves that the mode does block writing.
TEST(Ini, SameValueLeavesTheFileAlone) {
  IniFixture f;
  f.Put("[s]\r\nk=v\r\n");
  ::chmod((f.tree.Path() / "lingsite.ini").c_str(), 0444);
  EXPECT_NO_THROW(f.ini.WriteString("S", "K", "v"));
  EXPECT_THROW(f.ini.WriteString("s", "k", "w"), PlatformError);
  EXPECT_EQ(f.Content(), "[s]\r\nk=v\r\n");
}

TEST(Ini, MissingFolderRaises) {
  TempTree tree;
  FileSystem fs;
  IniFile ini(fs, tree.Root() + "none/lingsite.ini");
  EXPECT_THROW(ini.WriteString("s", "k", "v"), PlatformError);
  EXPECT_FALSE(tree.Exists("none"));
}

// Replacing the file under the link's name would destroy the link and leave real.ini old, so the
// write has to reach the link's target.
TEST(Ini, WriteKeepsPermissionsAndLinks) {
  IniFixture f;
  f.tree.Write("real.ini", "[s]\r\nk=1\r\n");
  ::chmod((f.tree.Path() / "real.ini").c_str(), 0640);
  std::filesystem::create_symlink(f.tree.Path() / "real.ini", f.tree.Path() / "lingsite.ini");
  f.ini.WriteString("s", "k", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(f.tree.Path() / "lingsite.ini"));
  EXPECT_EQ(f.tree.Read("real.ini"), "[s]\r\nk=2\r\n");
  struct stat st;
  ASSERT_EQ(::stat((f.tree.Path() / "real.ini").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace ls
