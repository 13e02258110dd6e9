/*
 * Checks how settings travel between an INI file and the Settings record, in both directions. Most
 * tests put a file in a scratch folder, load it through ReadConfig, change the record, save it
 * with WriteConfig and compare either the loaded values or the exact bytes. The shared helper
 * Scratch stands in for the window, which keeps table rows that a load did not cover. Two rules
 * recur: a key that the program does not own or no longer counts stays in the file, and a save
 * either replaces the file whole or leaves it alone. The last test runs the batch program as a
 * child process on such a file.
 */
#include "settings/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "platform/error.h"
#include "platform/text_lines.h"
#include "state/edit_handlers.h"
#include "support/child_process.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

using test::TempTree;
using test::U;
using test::W;

// A run state whose settings file lives in a scratch folder, and the
// settings as the desktop program holds them between a load and a save.
struct Scratch {
  // The fixed home folder makes the default paths predictable. The INI file is only named here,
  // not created, so a load without Put is a first start.
  explicit Scratch(const TempTree& t) : tree(t) {
    st.Dirs.home = "/home/anna/";
    st.IniName = tree.Root() + "lingsite.ini";
  }
  // Held by reference, so the tree must outlive the Scratch. Two Scratch objects on one tree share
  // the same lingsite.ini unless IniName is changed.
  const TempTree& tree;
  RunState st;
  Settings s;

  void Put(BytesView content) const { tree.Write("lingsite.ini", content); }
  Bytes Content() const { return tree.Read("lingsite.ini"); }
  // Rows count from 1, as in the keys Src_1 and DstTrn_1, while the array counts from 0.
  void Row(int row, BytesView src, BytesView trn, BytesView koi, BytesView mac) {
    s.Rows[static_cast<size_t>(row - 1)] = {Bytes(src), Bytes(trn), Bytes(koi), Bytes(mac)};
  }
  // The column comes first: Cell(3, 30) is Rows[29][2], the value of DstKoi_30.
  const Bytes& Cell(int col, int row) const {
    return s.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)];
  }
  bool Ticked(Variant v) const { return s.Variants[static_cast<size_t>(v)]; }
  // ReadConfig as the window takes it: the rows after RepCount stay.
  void Load() {
    const Settings read = ReadConfig(st);
    // The old rows must be copied before s is overwritten below. With RepCount 1, row 1 comes from
    // the file and rows 2 to 30 keep what the window held.
    UserRows rows = s.Rows;
    for (int row = 1; row <= read.RepCount; ++row)
      rows[static_cast<size_t>(row - 1)] = read.Rows[static_cast<size_t>(row - 1)];
    s = read;
    s.Rows = rows;
  }
};

// Matches a whole line. The line break put before the text lets the first line match too, and the
// one after the line keeps HypCount=3 from matching HypCount=30.
bool Has(BytesView text, BytesView line) {
  return Cat("\n", text).find(Cat("\n", line, "\r\n")) != Bytes::npos;
}

TEST(Config, FirstStartWithoutFileGivesEveryDefault) {
  TempTree t;
  Scratch s(t);
  s.Row(1, "a", "b", "c", "d");
  s.Row(2, "e", "f", "", "");
  // Values that differ from the defaults are set first, so the checks below prove that the load
  // resets them.
  s.s.Variants[static_cast<size_t>(Variant::Mac)] = false;
  s.s.Priority = 9;
  s.Load();
  EXPECT_EQ(s.s.Source.dir, "/home/anna/site/");
  EXPECT_EQ(s.s.Dest.dir, "/home/anna/site-variants/");
  EXPECT_EQ(s.s.StartPage, "/home/anna/site/start.htm");
  EXPECT_EQ(s.s.Extensions, "htm");
  for (Variant v : {Variant::Translate, Variant::Koi8, Variant::Mac}) EXPECT_TRUE(s.Ticked(v));
  EXPECT_EQ(s.s.AddT + s.s.AddK + s.s.AddM, "_t_k_m");
  EXPECT_EQ(s.s.Priority, 2);
  EXPECT_EQ(s.s.SeqName, "seq_00.seq");
  EXPECT_EQ(s.s.RepCount, 1);
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(s.Cell(col, 1), "") << col;
  EXPECT_EQ(s.Cell(1, 2), "e");  // rows above RepCount are left alone
  // Loading must not create the file; that is left to a save.
  EXPECT_FALSE(t.Exists("lingsite.ini"));
}

TEST(Config, FolderValuesGoThroughTheEditsAndTheStartPageFollows) {
  TempTree t;
  Scratch s(t);
  // StartHTM is absent on purpose: the start page is then built from the lower-cased source folder
  // plus start.htm. Source also lacks its final slash, which the load adds.
  s.Put(W("[Regims]\r\nSource=D:/Сайт\r\nDest=E:/Out/\r\n"));
  s.Load();
  EXPECT_EQ(U(s.s.Source.dir), "d:/сайт/");
  EXPECT_EQ(U(s.s.Source.typed), "D:/Сайт/");  // a run finds the folder by this spelling
  EXPECT_EQ(s.s.Dest.dir, "e:/out/");
  EXPECT_EQ(U(s.s.StartPage), "d:/сайт/start.htm");
  const RunRequest req = MakeRequest(s.s);
  EXPECT_EQ(U(req.SourceDir), "d:/сайт/");
  EXPECT_EQ(U(req.SourceTyped), "D:/Сайт/");
}

TEST(Config, FileWrittenFromNothingHoldsEveryKeyButPriorityInOrder) {
  TempTree t;
  Scratch s(t);
  // The load fills in the defaults that the expected bytes below consist of; the row is set
  // afterwards because the load blanks row 1.
  s.Load();
  s.Row(1, "a", "b", "c", "d");
  // A value other than the default 2, so that a key written by mistake would show up in the bytes.
  s.s.Priority = 1;
  WriteConfig(s.st, s.s);
  EXPECT_EQ(s.Content(),
            "[Regims]\r\nSource=/home/anna/site/\r\nDest=/home/anna/site-variants/\r\n"
            "HypCount=1\r\nHyp_1=htm\r\nStartHTM=/home/anna/site/start.htm\r\nWebNames=0\r\n"
            "[Targets]\r\nTranslate=1\r\nKOI8=1\r\nMac=1\r\nAdd_t=_t\r\nAdd_k=_k\r\nAdd_m=_m\r\n"
            "TranslateSeq=seq_00.seq\r\n"
            "[UserReplace]\r\nRepCount=1\r\nSrc_1=a\r\nDstTrn_1=b\r\nDstKoi_1=c\r\nDstMac_1=d\r\n");
}

TEST(Config, SavedSettingsLoadBack) {
  TempTree t;
  Scratch a(t);
  a.s.Source = TakeFolder(W("D:/Сайт"));
  a.s.Dest = TakeFolder("/srv/out");
  a.s.Extensions = "htm\r\nhtml\r\nshtml\r\n";  // the final line break adds no line
  a.s.StartPage = W("D:/Сайт/Index.htm");
  a.s.Variants = {false, true, false};
  a.s.WebNames = true;
  a.s.AddT = "_en";
  a.s.SeqName = "/opt/tr/run.seq";
  // Row 2 is left blank but lies within the count, so its empty cells have to survive the round
  // trip as well.
  a.s.RepCount = 3;
  a.Row(1, W("Привет"), "Hello", W("Привет"), "");
  a.Row(3, "charset=windows-1251", "", "charset=koi8-r", "");
  WriteConfig(a.st, a.s);
  EXPECT_TRUE(Has(a.Content(), "HypCount=3"));

  // A second Scratch on the same tree starts with blank settings, so whatever it holds after the
  // load came from the file.
  Scratch b(t);
  b.Load();
  EXPECT_EQ(U(b.s.Source.dir), "d:/сайт/");
  EXPECT_EQ(b.s.Dest.dir, "/srv/out/");
  EXPECT_EQ(b.s.Extensions, "htm\r\nhtml\r\nshtml");
  // Unlike the folders, the start page keeps its letter case.
  EXPECT_EQ(U(b.s.StartPage), "D:/Сайт/Index.htm");
  EXPECT_FALSE(b.Ticked(Variant::Translate));
  EXPECT_TRUE(b.Ticked(Variant::Koi8));
  EXPECT_FALSE(b.Ticked(Variant::Mac));
  EXPECT_TRUE(b.s.WebNames);
  EXPECT_EQ(b.s.AddT + b.s.AddK, "_en_k");
  EXPECT_EQ(b.s.SeqName, "/opt/tr/run.seq");
  EXPECT_EQ(b.s.RepCount, 3);
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 4; ++col)
      EXPECT_EQ(b.Cell(col, row), a.Cell(col, row)) << col << "," << row;
}

TEST(Config, PriorityIsReadAsAByteAndNeverWritten) {
  // The number is cut to one byte: 258 - 256 = 2, and -1 becomes 255. Hexadecimal is understood,
  // and text that is no number gives the default 2.
  const std::vector<std::pair<const char*, int>> cases = {
      {"1", 1}, {"258", 2}, {"-1", 255}, {"0x10", 16}, {"abc", 2}};
  for (const auto& [value, want] : cases) {
    TempTree t;
    Scratch s(t);
    const Bytes file = Cat("[Targets]\r\nPriority=", value, "\r\n");
    s.Put(file);
    s.Load();
    EXPECT_EQ(s.s.Priority, want) << value;
    // Saving twice with a different priority in memory shows that the key in the file is neither
    // updated nor dropped.
    s.s.Priority = 0;
    WriteConfig(s.st, s.s);
    WriteConfig(s.st, s.s);
    EXPECT_TRUE(Has(s.Content(), Cat("Priority=", value))) << value;
  }
}

TEST(Config, HandEditedValues) {
  struct Case {
    const char* content;
    Bytes hyp;
  };
  // The count takes hexadecimal, falls back to 1 for text, and gives no lines at 0 or below. A
  // missing Hyp_n reads as htm, but one that is present and empty stays an empty line, as Hyp_2 in
  // the third case. Quotes protect the blanks inside them.
  const std::vector<Case> cases = {
      {"HypCount=0x3\r\n", "htm\r\nhtm\r\nhtm"},
      {"HypCount=abc\r\n", "htm"},
      {"HypCount=3\r\nHyp_1=a\r\nHyp_2=\r\n", "a\r\n\r\nhtm"},
      {"HypCount=2\r\nHyp_1= \" sh tml \" \r\nHyp_2=HTM\r\n", " sh tml \r\nHTM"},
      {"HypCount=0\r\nHyp_1=a\r\n", ""},
      {"HypCount=-2\r\n", ""},
  };
  for (const Case& c : cases) {
    TempTree t;
    Scratch s(t);
    // Any non-zero number ticks a variant, so Translate=2 counts as set; Mac=x is no number and
    // falls back to the default, which is ticked.
    s.Put(Cat("[Regims]\r\n", c.content, "[Targets]\r\nTranslate=2\r\nKOI8=0\r\nMac=x\r\n"));
    s.Load();
    EXPECT_EQ(s.s.Extensions, c.hyp) << c.content;
    EXPECT_TRUE(s.Ticked(Variant::Translate));
    EXPECT_FALSE(s.Ticked(Variant::Koi8));
    EXPECT_TRUE(s.Ticked(Variant::Mac));
  }
}

TEST(Config, NumberedKeysAboveTheCountsStayInTheFile) {
  TempTree t;
  Scratch s(t);
  s.Put(
      "[Regims]\r\nHypCount=5\r\nHyp_1=a\r\nHyp_2=b\r\nHyp_3=c\r\nHyp_4=d\r\nHyp_5=e\r\n"
      "[UserReplace]\r\nRepCount=2\r\nSrc_1=x\r\nDstTrn_1=y\r\nSrc_2=p\r\nDstMac_2=q\r\n");
  s.Load();
  EXPECT_EQ(s.s.Extensions, "a\r\nb\r\nc\r\nd\r\ne");
  // The counts shrink from 5 to 3 and from 2 to 1. The save rewrites the counts but does not
  // delete the keys above them.
  s.s.Extensions = "a\r\nb\r\nc";
  s.s.RepCount = 1;
  WriteConfig(s.st, s.s);
  for (const char* line :
       {"HypCount=3", "Hyp_4=d", "Hyp_5=e", "RepCount=1", "Src_2=p", "DstMac_2=q"})
    EXPECT_TRUE(Has(s.Content(), line)) << line;
  // Marks row 2 in memory. The file still has Src_2=p, so a load that ignored RepCount=1 would
  // replace the mark.
  s.Row(2, "edited", "", "", "q");
  s.Load();
  EXPECT_EQ(s.s.Extensions, "a\r\nb\r\nc");
  EXPECT_EQ(s.Cell(1, 2), "edited");  // row 2 is no longer loaded
}

// Blanks around a cell and enclosing quotes are written as they are, but the
// profile reader removes them.
TEST(Config, BlanksAndQuotesOfCellsAreLostOnReading) {
  TempTree t;
  Scratch s(t);
  s.s.RepCount = 1;
  // Outer blanks go first, then one pair of quotes of either kind. What stood inside the quotes is
  // kept, so ' r ' still has its two blanks.
  s.Row(1, " ", "  x  ", "\"q\"", "' r '");
  WriteConfig(s.st, s.s);
  for (const char* line : {"Src_1= ", "DstTrn_1=  x  ", "DstKoi_1=\"q\"", "DstMac_1=' r '"})
    EXPECT_TRUE(Has(s.Content(), line)) << line;
  s.Load();
  EXPECT_EQ(s.Cell(1, 1), "");
  EXPECT_EQ(s.Cell(2, 1), "x");
  EXPECT_EQ(s.Cell(3, 1), "q");
  EXPECT_EQ(s.Cell(4, 1), " r ");
}

// A hand-edited count above the table stops at row 30, in loading and in
// saving; the keys of higher rows stay in the file untouched.
TEST(Config, CountsAboveTheLimitsStop) {
  TempTree t;
  Scratch s(t);
  // The extension count is the largest 32-bit signed number; a loop that trusted it would build
  // billions of lines.
  s.Put(
      "[Regims]\r\nHypCount=2147483647\r\n"
      "[UserReplace]\r\nRepCount=45\r\nSrc_30=a\r\nDstKoi_30=b\r\nSrc_31=c\r\nDstKoi_31=d\r\n");
  s.Load();
  EXPECT_EQ(SplitLines(s.s.Extensions).size(), static_cast<size_t>(kMaxHypLines));
  EXPECT_EQ(s.s.RepCount, 30);
  EXPECT_EQ(s.Cell(3, 30), "b");
  static_assert(std::tuple_size_v<UserRows> == 30);  // no row 31 to hold "c"
  s.s.Extensions = "htm";
  // One above the table size, to check that saving applies the limit itself and does not rely on
  // the load having done so.
  s.s.RepCount = 31;
  WriteConfig(s.st, s.s);
  EXPECT_TRUE(Has(s.Content(), "RepCount=30"));
  EXPECT_TRUE(Has(s.Content(), "Src_31=c"));
}

// A save gathers its keys and replaces the file once; the bytes must be
// those of saving the same keys one at a time, whatever the file held.
TEST(Config, OneStepSaveGivesTheBytesOfKeyByKeySaves) {
  struct Case {
    const char* name;
    std::optional<Bytes> content;  // nothing: no file
    int rows = 4;                  // of the replacement table (a key by key save is slow)
  };
  const std::vector<Case> cases = {
      {"no file, a full table", std::nullopt, kUserRows},
      {"empty file", ""},
      {"comments, blank lines and unknown keys",
       W("; Настройки\r\n\r\n[Regims]\r\n; папки\r\nOld=1\r\nsource = 'c:/был'\r\n\r\n"
         "[Other]\r\nX=y\r\n[UserReplace]\r\nNote=keep\r\nSrc_2=b\r\n")},
      {"missing sections, lone line ends, no last line end", "top=1\n[Targets]\rPriority=1\nMac=0"},
      {"every key present, other case and blanks",
       "[REGIMS]\r\n SOURCE = x\r\nDest=y\r\nhypcount=9\r\nHyp_1=a\r\nStartHTM=\r\n"
       "[targets]\r\nTranslate=0\r\nKOI8=0\r\nMac=0\r\nAdd_t=_t\r\nAdd_k=_k\r\nAdd_m=_m\r\n"
       "TranslateSeq=s\r\n[UserReplace]\r\nRepCount=2\r\nSrc_1=a\r\nDstTrn_1=b\r\n"},
      {"numbered keys above the counts and a section twice",
       "[Regims]\r\nHyp_7=php\r\nHypCount=7\r\n[UserReplace]\r\nSrc_31=c\r\nDstMac_40=d\r\n"
       "[Regims]\r\nSource=second\r\n"},
  };
  for (const Case& c : cases) {
    TempTree t;
    Scratch gathered(t), by_key(t);
    // Both files lie in the same tree and start with the same bytes, or both are missing, so a
    // difference at the end can only come from the way of saving.
    gathered.st.IniName = t.Root() + "gathered.ini";
    by_key.st.IniName = t.Root() + "by_key.ini";
    for (Scratch* s : {&gathered, &by_key}) {
      if (c.content) t.Write(s == &gathered ? "gathered.ini" : "by_key.ini", *c.content);
      s->s.Source = TakeFolder(W("/srv/Сайт"));
      s->s.Dest = TakeFolder("/srv/out");
      s->s.StartPage = "/srv/site/index.htm";
      s->s.SeqName = "/opt/tr.seq";
      s->s.Extensions = "htm\r\nhtml\r\nshtml\r\n";
      s->s.Variants[static_cast<size_t>(Variant::Koi8)] = false;
      s->s.AddK = "_koi";
      s->s.RepCount = c.rows;
      // Every third row gets an empty translation, and the other cells carry blanks and quotes, so
      // that values needing exact copying are part of the comparison.
      for (int row = 1; row <= c.rows; ++row)
        s->Row(row, W("строка ") + std::to_string(row), row % 3 ? "t" : "", " k ", "\"m\"");
    }
    WriteConfig(gathered.st, gathered.s);
    IniFile per_key(by_key.st.Fs, by_key.st.IniName);
    // StoreConfig is given the file itself here, so each key is saved on its own, while
    // WriteConfig above gathers them first.
    StoreConfig(per_key, by_key.s);
    EXPECT_EQ(t.Read("gathered.ini"), t.Read("by_key.ini")) << c.name;
  }
}

// A save that cannot replace the file leaves it as it was, every key
// unwritten; a save that changes nothing does not touch it.
TEST(Config, SaveIsAllOrNothing) {
  TempTree t;
  Scratch s(t);
  s.Load();
  WriteConfig(s.st, s.s);
  const Bytes saved = s.Content();
  ::chmod((t.Path() / "lingsite.ini").c_str(), 0444);
  // The file is read-only by now. The same settings give the same bytes, so nothing is written and
  // nothing can fail.
  EXPECT_NO_THROW(WriteConfig(s.st, s.s));
  s.s.Dest = TakeFolder("/elsewhere");
  s.Row(1, "a", "b", "", "");
  // Two settings differ now, so the file would have to be replaced. The error must reach the
  // caller, and neither change may be left in the file.
  EXPECT_THROW(WriteConfig(s.st, s.s), PlatformError);
  EXPECT_EQ(s.Content(), saved);
}

// lingsite-batch takes every setting from the file, lets its options
// override them, and leaves the file as it was.
TEST(Config, BatchProgramReadsTheSettingsAndNeverWritesThem) {
  TempTree t;
  t.Write("src/start.htm", "<p>old</p>");
  const std::string r = t.Path().string();
  // KOI8 has no key and so falls back to ticked, while the other two variants are switched off.
  // Dest points at unused/ to show that --dest wins over it.
  const Bytes ini =
      Cat("[Regims]\r\nSource=", r, "/SRC\r\nDest=", r, "/unused\r\nHypCount=1\r\nHyp_1=htm\r\n",
          "StartHTM=", r, "/src/start.htm\r\n[Targets]\r\nTranslate=0\r\nMac=0\r\n",
          "TranslateSeq=", r, "/src/start.htm\r\n[UserReplace]\r\nRepCount=1\r\n",
          "Src_1=old\r\nDstTrn_1=x\r\nDstKoi_1=new\r\n");
  t.Write("lingsite.ini", ini);
  const auto run = test::RunChild(
      {LINGSITE_BATCH, "--ini", r + "/lingsite.ini", "--dest", r + "/out", "--quiet"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The list names the outputs of all three variants, ticked or not; the files on disk follow the
  // ticks.
  EXPECT_EQ(t.Read("out/replace.txt"),
            "start.htm||START_t.HTM|START_k.HTM|START_m.HTM\r\nold||x|new|\r\n");
  EXPECT_EQ(t.Read("out/start_k.htm"), "<p>new</p>");
  EXPECT_FALSE(t.Exists("out/start_m.htm"));
  EXPECT_FALSE(t.Exists("unused"));
  EXPECT_EQ(t.Read("lingsite.ini"), ini);
}

}  // namespace
}  // namespace ls
