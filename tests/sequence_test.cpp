/*
 * Follows a line of the sequence file from its text to the program it starts. The first tests take
 * the text steps and the rereading of the file alone, the next run RunSequence for single pages,
 * and the last go through a whole run up to stage 3. Commands meant to succeed start the recorder
 * under several names; it leaves its arguments and nice level in a record file, which the tests
 * read back. Pauses, messages and log lines are collected by the in-memory view. The environment
 * must be set up before a command starts, so the fixture holds it as members.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/driver.h"
#include "helpers/record.h"
#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/error.h"
#include "platform/reread_file.h"
#include "platform/text_lines.h"
#include "state/edit_handlers.h"
#include "state/memory_view.h"
#include "support/temp_tree.h"
#include "translate/launcher.h"
#include "translate/placeholders.h"
#include "translate/sequence.h"

namespace ls {
namespace {

using test::Record;
using test::ScopedEnv;
using test::TempTree;
using test::U;
using test::W;

const std::string kRecorder = LINGSITE_BUILD_DIR "/arg_recorder";
using Args = std::vector<std::string>;

// Each case gives the page, the line and the expected text; /home/u is the value handed in for %o.
// The name for %n ends at the first dot but the extension for %e starts at the last, so
// index.old_t.htm gives index and .htm. Placeholders are replaced one kind after another: %t first
// puts in /web/%s/page_t.htm, and the later step for %s then changes the folder inside that value.
// Unknown marks such as %q stay as typed.
TEST(Placeholders, ExpandInTheirOrderOnEveryPartOfThePath) {
  struct Case {
    const char* file;
    const char* line;
    const char* expanded;
  };
  const Case table[] = {
      {"/web/news/page_t.htm", "x %t %T %f %F %n %N %p %P %e %E %o %O %w %W %s %S",
       "x /web/news/page_t.htm /web/news/page_t.htm page_t.htm page_t.htm page_t page_t "
       "/web/news /web/news .htm .htm /home/u /home/u /usr /usr /usr/bin /usr/bin"},
      {"/web/news/index.old_t.htm", "%n|%e|%f", "index|.htm|index.old_t.htm"},
      {"/page_t.htm", "[%p] %f", "[] page_t.htm"},                     // a file in the root folder
      {"/web/%s/page_t.htm", "tr %t", "tr /web//usr/bin/page_t.htm"},  // values are not protected
      {"/web/a%t/x.htm", "%t", "/web/a%t/x.htm"},  // not examined again: it always ends
      {"/web/news/page_t.htm", "100% %x %q %", "100% %x %q %"},
      {"/web/news/README", "%e %n", "README"},  // trimmed after every step
      {"/web/news/.profile_t", "%n.x", ".x"},
      {"/web/news/page_t.htm", "%o%o", "/home/u/home/u"},
  };
  for (const Case& c : table)
    EXPECT_EQ(ExpandPlaceholders(c.line, {c.file, "/home/u"}), c.expanded)
        << c.file << " " << c.line;
  // A value ending in a per cent sign does not join the text after it.
  EXPECT_EQ(ExpandPlaceholders("%oo %w", {"/a/b.htm", "/x%"}), "/x%o /usr");
}

TEST(Placeholders, ReplaceStringAndTheNameWithoutExtension) {
  EXPECT_EQ(ReplaceString("", "%t", "value"), "");
  // The value holds the mark itself: two hits become four marks and no more, because inserted text
  // is not searched again within the same call.
  EXPECT_EQ(ReplaceString("a%tb%t", "%t", "%t%t"), "a%t%tb%t%t");
  // The control character 1 goes along with the blanks and the tab.
  EXPECT_EQ(ReplaceString(" \t a \x01", "%q", "v"), "a");  // trimmed even without a hit
  EXPECT_EQ(ReplaceString("%t x", "%t", " "), "x");
  EXPECT_EQ(ReplaceString("\xA0\xA8 %t", "%t", ""), "\xA0\xA8");  // upper half is never trimmed
  // The name is cut at 255 characters, so 300 letters lose their last 45. A leading dot leaves an
  // empty name.
  for (const auto& [path, name] :
       std::initializer_list<std::pair<Bytes, Bytes>>{{"/web/news/index.old_t.htm", "index"},
                                                      {"/a/README", "README"},
                                                      {"/a/.hidden", ""},
                                                      {"plain.txt", "plain"},
                                                      {"/a/" + Bytes(300, 'n'), Bytes(255, 'n')}})
    EXPECT_EQ(NameBeforeFirstDot(path), name) << path;
}

// Only the first three letters are tested, with no word end required, so remove.exe is a comment
// too and such a program cannot be started by that spelling.
TEST(Placeholders, CommentsAreLinesStartingWithRem) {
  for (const char* line : {"rem", "REM x", "Remark", "remove.exe /q", "rEm"})
    EXPECT_TRUE(IsComment(line)) << line;
  // The last line has Cyrillic letters that look like the Latin ones, and is no comment.
  for (const Bytes& line : {Bytes("R"), Bytes("RE"), Bytes("re m"), Bytes("xrem"), W("rем")})
    EXPECT_FALSE(IsComment(line)) << line;
}

// Kept from page to page, the sequence file is still read again after any
// edit: in place or by a new file renamed over it, of the same size or not.
TEST(RereadFile, EveryEditShows) {
  TempTree t;
  FileSystem fs;
  const auto rename_over = [&](BytesView text) {
    t.Write("new", text);
    std::filesystem::rename(t.Path() / "new", t.Path() / "seq");
  };
  t.Write("seq", "one");
  // Trusted at once, as a file edited long ago is.
  RereadFile settled(t.Root() + "seq", std::chrono::nanoseconds(0));
  EXPECT_EQ(settled.Read(fs), "one");
  // The second read follows no edit and must give the same text, whether it was kept or read
  // again.
  EXPECT_EQ(settled.Read(fs), "one");
  // The new text is as long as the old one, so the size cannot reveal the edit.
  rename_over("two");
  EXPECT_EQ(settled.Read(fs), "two");
  t.Write("seq", "three");
  EXPECT_EQ(settled.Read(fs), "three");
  std::filesystem::remove(t.Path() / "seq");
  // Text kept from before must not stand in for a file that is gone.
  EXPECT_THROW(settled.Read(fs), PlatformError);
  // Just written, with the stage's rule: edits of the same size in place,
  // within one tick of the file system's clock, still show.
  RereadFile fresh(t.Root() + "seq");
  // Each text is read twice: the second read checks that what the first one kept is right, and the
  // next write then has to replace it.
  for (const char* text : {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}) {
    t.Write("seq", text);
    EXPECT_EQ(fresh.Read(fs), text);
    EXPECT_EQ(fresh.Read(fs), text);
  }
}

// A sequence file in a scratch folder, the recorder on the way to record
// what runs, and PATH holding only R and RE (both the recorder).
class Sequence : public ::testing::Test {
 protected:
  // This body runs after all members are set up, so PATH already names the bin folder before the
  // folder and its links are made here. That is enough, as the programs are looked up only when a
  // sequence runs.
  Sequence() {
    t.MakeDir("bin");
    for (const char* name : {"R", "RE"})
      std::filesystem::create_symlink(kRecorder, t.Path() / "bin" / name);
    req.SeqName = t.Root() + "run.seq";
  }
  void WriteSeq(BytesView text) { t.Write("run.seq", text); }
  // The record file is read again at each call, so a callback can ask in the middle of a run how
  // many commands have been recorded.
  std::vector<Record> Records() const { return test::ReadRecords(record_file_); }
  std::vector<Args> ArgsRun() const {
    std::vector<Args> out;
    for (const Record& r : Records()) out.push_back(r.args);
    return out;
  }

  TempTree t;
  RunState st;
  RunRequest req;
  MemoryView view;

 private:
  // Members are set up in the order declared: the temporary tree must stay above this path, and
  // the path above the variable that takes it.
  std::string record_file_ = (t.Path() / "record").string();
  ScopedEnv record_{test::kRecordFileVar, record_file_};
  ScopedEnv path_{"PATH", (t.Path() / "bin").string()};
};

TEST_F(Sequence, LinesAreTrimmedExpandedPausedSkippedOrRun) {
  t.Write("out/remote_t.htm", "page");
  // The two blank lines account for the 2000 ms checked below. The line starting with %n expands
  // to remote_t is a comment..., which begins with rem; it is skipped only because the
  // placeholders are expanded before the comment test. Lone CR and LF breaks are mixed in to show
  // that they end a line too.
  WriteSeq(Cat("rem nothing\r\n   REMARK nothing either\r\nremove.exe /q\r\n\t \t\r\n\r\n",
               "R %f\rRE x\n\t %n is a comment for this page \r\n", kRecorder,
               " \"%t\" %p %e %E\t"));
  RunSequence(st, req, view, view, t.Root() + "out/remote_t.htm");
  const std::string page = (t.Path() / "out/remote_t.htm").string();
  EXPECT_EQ(ArgsRun(),
            (std::vector<Args>{{"R", "remote_t.htm"},
                               {"RE", "x"},
                               {kRecorder, page, (t.Path() / "out").string(), ".htm", ".htm"}}));
  EXPECT_EQ(view.PausedMs(), 2000);  // the user's pause, not the window's pacing
  EXPECT_EQ(view.DelayedMs(), 0);
  EXPECT_TRUE(view.Messages().empty());
}

TEST_F(Sequence, PlaceholdersNameTheFileAsFoundOnDisk) {
  t.Write("out/DOCS/page_t.htm", "page");
  t.Write("out/СТАТЬИ/обзор_t.htm", "page");
  WriteSeq(Cat(kRecorder, " %t %f %n %p %e"));
  const Bytes dest = cp1251::Lower(t.Root()) + "out/";  // as a run stores it
  // The first two entries differ from the disk in letter case and are passed on with the names the
  // disk has. The third has no file: its command still runs, with the entry's own spelling.
  for (const Bytes& entry :
       {dest + "DOCS/PAGE_t.HTM", dest + W("СТАТЬИ/ОБЗОР_t.HTM"), dest + "DOCS/GONE_t.HTM"})
    RunSequence(st, req, view, view, entry);
  const std::string out = (t.Path() / "out").string();
  EXPECT_EQ(ArgsRun(), (std::vector<Args>{{kRecorder, out + "/DOCS/page_t.htm", "page_t.htm",
                                           "page_t", out + "/DOCS", ".htm"},
                                          {kRecorder, out + "/СТАТЬИ/обзор_t.htm", "обзор_t.htm",
                                           "обзор_t", out + "/СТАТЬИ", ".htm"},
                                          {kRecorder, U(dest) + "DOCS/GONE_t.HTM", "GONE_t.HTM",
                                           "GONE_t", U(dest) + "DOCS", ".HTM"}}));
}

// Names Linux allows and Windows does not: a quoted placeholder is always
// one argument holding the name; unquoted, a name still splits at blanks.
TEST_F(Sequence, QuotedPlaceholdersHoldTheNameWhateverItsCharacters) {
  struct Case {
    const char* folder;
    const char* file;
    Args unquoted_file;
  };
  // Folders ending in a backslash matter because the closing quote of "%p" follows directly, and
  // must still end the argument instead of being taken as escaped.
  const Case table[] = {
      {R"(Q"X)", R"(q"_t.htm)", {R"(q"_t.htm)"}},
      {R"(dir\)", R"(page_t\)", {R"(page_t\)"}},
      {R"(a\"b\)", R"(\"x"\_t.htm)", {R"(\"x"\_t.htm)"}},
      {"my site", "p t_t.htm", {"p", "t_t.htm"}},
      {"100%", "50% %_t.htm", {"50%", "%_t.htm"}},
  };
  WriteSeq(Cat(kRecorder, R"( "%t" "%p" "%f" %f)"));
  for (const Case& c : table) {
    const std::string folder = (t.Path() / "out" / c.folder).string();
    t.Write(std::string("out/") + c.folder + "/" + c.file, "page");
    // The record is removed for each case, since the comparison below expects the commands of this
    // case alone.
    std::filesystem::remove(t.Path() / "record");
    RunSequence(st, req, view, view, Cat(t.Root(), "out/", c.folder, "/", c.file));
    Args expected = {kRecorder, folder + "/" + c.file, folder, c.file};
    // The unquoted %f is last on the line, so its pieces come at the end: one argument, or two for
    // a name with a blank.
    expected.insert(expected.end(), c.unquoted_file.begin(), c.unquoted_file.end());
    EXPECT_EQ(ArgsRun(), std::vector<Args>{expected}) << c.folder;
  }
  EXPECT_TRUE(view.Messages().empty());
}

TEST_F(Sequence, AnEmptyFileOrOneStartingWithAZeroByteRunsNothing) {
  // The length 8 keeps the bytes after the zero in the text. They hold a command and a blank line,
  // so neither a record nor a pause may appear.
  for (const Bytes& text : {Bytes(), Bytes("\0R x\r\n\r\n", 8)}) {
    WriteSeq(text);
    RunSequence(st, req, view, view, t.Root() + "page_t.htm");
  }
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(view.PausedMs(), 0);
  EXPECT_TRUE(view.Messages().empty());
}

// Both calls share one state, so text held over from the first page would run R again. Once the
// file is removed the call throws and runs nothing from the earlier text.
TEST_F(Sequence, TheFileIsReadAfreshForEveryVariant) {
  WriteSeq("R first");
  RunSequence(st, req, view, view, t.Root() + "a_t.htm");
  WriteSeq("RE second %f");
  RunSequence(st, req, view, view, t.Root() + "b_t.htm");
  EXPECT_EQ(ArgsRun(), (std::vector<Args>{{"R", "first"}, {"RE", "second", "b_t.htm"}}));
  std::filesystem::remove(t.Path() / "run.seq");
  EXPECT_THROW(RunSequence(st, req, view, view, t.Root() + "c_t.htm"), PlatformError);
}

// Two kinds of failure: a program that cannot be started, and one that starts and ends with code
// 1. Each gives one message, the first showing the line with its placeholder expanded, and the
// command after them still runs.
TEST_F(Sequence, FailuresAreReportedAndTheSequenceGoesOn) {
  req.Priority = 3;
  WriteSeq("no-such-translator %t\r\n/bin/false\r\nR after");
  RunSequence(st, req, view, view, t.Root() + "a_t.htm");
  ASSERT_EQ(view.Messages().size(), 2u);
  EXPECT_EQ(view.Messages()[0].text,
            StartFailureText(Cat("no-such-translator ", t.Root(), "a_t.htm"), 2));
  EXPECT_EQ(view.Messages()[1].text, ExitFailureText("/bin/false", 1));
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].args, (Args{"R", "after"}));
  // Level 19 is the lowest priority Linux gives a process; the request's 3 leads to it.
  EXPECT_EQ(Records()[0].nice, 19);
}

// Stage 3 of a run over a site of two pages.
class TranslateStage : public Sequence {
 protected:
  // The base constructor has already made the scratch folder and set SeqName, so WriteSeq works
  // here. The folder as typed and the folder as stored both go into the request, from one
  // TakeFolder call for each side.
  TranslateStage() {
    t.Write("src/start.htm", "<a href=\"docs/page.htm\">x</a>");
    t.Write("src/Docs/Page.htm", "page");
    WriteSeq("R %f");
    const FolderField src = TakeFolder(t.Root() + "src"), out = TakeFolder(t.Root() + "out");
    req.SourceDir = src.dir;
    req.SourceTyped = src.typed;
    req.DestDir = out.dir;
    req.DestTyped = out.typed;
    req.StartPage = t.Root() + "src/start.htm";
    req.Extensions = {"htm"};
  }
  // Returns the log from the first line equal to the one given up to its end. If there is no such
  // line the result is empty, so a comparison fails plainly.
  BytesList LogFrom(BytesView first) const {
    const BytesList& log = view.LogLines();
    const auto it = std::find(log.begin(), log.end(), first);
    return BytesList(it, log.end());
  }
};

TEST_F(TranslateStage, EveryTranslationVariantGoesThroughTheSequence) {
  req.Priority = 7;
  ASSERT_EQ(StartCreateClick(st, req, view, view), RunOutcome::Completed);
  ASSERT_EQ(st.TransList.size(), 2u);
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  // The expected log is the heading, a line of two blanks and one line for each page. As LogFrom
  // runs to the end of the log, any further line would fail the comparison.
  BytesList expected_log = {Bytes("=== Перевод гипертекстовых файлов на английский язык ==="_w),
                            "  "};
  for (size_t i = 0; i < 2; ++i) {
    // The command got the name as found on disk, while the list holds it as the walk spelled it,
    // so both are raised to upper case before they are compared.
    EXPECT_EQ(cp1251::AsciiUpper(records[i].args[1]),
              cp1251::AsciiUpper(st.TransList[i].substr(st.TransList[i].rfind('/') + 1)));
    EXPECT_EQ(records[i].nice, 19);  // 7 became 3, the idle level
    expected_log.push_back(Cat("Переводится файл "_w, st.TransList[i], " ..."));
  }
  EXPECT_EQ(LogFrom(expected_log[0]), expected_log);
  EXPECT_EQ(view.StageLine(), "3 этап. Перевод гипертекстовых файлов... ESC-прервать"_w);
  EXPECT_EQ(t.Read("out/trans.txt"), JoinList(st.TransList));
}

TEST_F(TranslateStage, AnEditDuringTheStageTakesEffectOnTheNextPage) {
  // As an editor saves: a new file renamed over the old one.
  bool edited = false;
  // Acts once, when exactly one command has been recorded: the first page is through and the
  // second has yet to run. The flag also spares reading the records after that.
  view.on_events = [&] {
    if (edited || Records().size() != 1) return;
    edited = true;
    t.Write("new.seq", "RE %f");
    std::filesystem::rename(t.Path() / "new.seq", t.Path() / "run.seq");
  };
  ASSERT_EQ(StartCreateClick(st, req, view, view), RunOutcome::Completed);
  const auto args = ArgsRun();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0][0], "R");
  EXPECT_EQ(args[1][0], "RE");
}

TEST_F(TranslateStage, AStopLeavesTheRestUntranslatedButListed) {
  // The flag is set as soon as a command has been recorded, so the first page is finished and the
  // second never starts.
  view.on_events = [&] {
    if (!Records().empty()) st.StopFlag = true;
  };
  EXPECT_EQ(StartCreateClick(st, req, view, view), RunOutcome::Stopped);
  EXPECT_EQ(Records().size(), 1u);
  ASSERT_EQ(st.TransList.size(), 2u);
  // The list file holds both pages, so it does not depend on how far the translation got.
  EXPECT_EQ(t.Read("out/trans.txt"), JoinList(st.TransList));
}

// The sequence file is in place as in the other tests, so the missing variant alone keeps the
// commands from running and the list from being written.
TEST_F(TranslateStage, NoStageThreeWithoutTheTranslationVariant) {
  req.Variants[static_cast<size_t>(Variant::Translate)] = false;
  EXPECT_EQ(StartCreateClick(st, req, view, view), RunOutcome::Completed);
  EXPECT_TRUE(Records().empty());
  EXPECT_FALSE(t.Exists("out/trans.txt"));
}

}  // namespace
}  // namespace ls
