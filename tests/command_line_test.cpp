#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "translate/command_line.h"

namespace ls {
namespace {

using test::W;

TEST(CommandLine, SplitsAsTheMicrosoftRuntimeDoes) {
  const std::pair<Bytes, BytesList> table[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"prog \t a\t\tb \t", {"prog", "a", "b"}},
      {"", {""}},
      // The program name: quotes group, backslashes are plain.
      {R"("/opt/my tools/tr" a)", {"/opt/my tools/tr", "a"}},
      {R"(c:\tools\"x y"\t.exe z)", {R"(c:\tools\x y\t.exe)", "z"}},
      {R"(pro"g n"ame\ a)", {R"(prog name\)", "a"}},
      // Quotes and backslashes in the arguments.
      {R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
      {R"(p "ab\"c" "\\" d)", {"p", R"(ab"c)", R"(\)", "d"}},
      {R"(p a\\\b d"e f"g h)", {"p", R"(a\\\b)", "de fg", "h"}},
      {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
      {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
      {R"(p a"b"" c d)", {"p", R"(ab" c d)"}},
      {R"(p "" x "")", {"p", "", "x", ""}},
      {R"(p "unclosed  to the end)", {"p", "unclosed  to the end"}},
      {R"(p trailing\ back\\)", {"p", R"(trailing\)", R"(back\\)"}},
      {W(R"(p перевод "Мой файл.htm")"), {"p", W("перевод"), W("Мой файл.htm")}},
  };
  for (const auto& [line, args] : table) EXPECT_EQ(SplitCommandLine(line), args) << line;
}

// Whatever its quotes and backslashes, an appended value comes out of the
// splitting as it is, and the text around it keeps its meaning.
TEST(CommandLine, AppendedValuesComeOutAsTheyAre) {
  struct Case {
    Bytes before, value, rest;
    BytesList args;
  };
  const Case table[] = {
      {R"(p ")", R"(Q"X)", R"(")", {"p", R"(Q"X)"}},
      {R"(p ")", R"(dir\)", R"(" x)", {"p", R"(dir\)", "x"}},
      {R"(p ")", R"(a\"b\\)", R"(")", {"p", R"(a\"b\\)"}},
      {R"(p ")", R"(\\)", R"(")", {"p", R"(\\)"}},
      {R"(p ")", "", R"(")", {"p", ""}},
      {R"(p ")", "my site", R"(")", {"p", "my site"}},
      {"p ", "my site", "", {"p", "my", "site"}},  // unquoted values still split at blanks
      {"p ", R"(q"x)", " y", {"p", R"(q"x)", "y"}},
      {"p ", R"(a\b)", " y", {"p", R"(a\b)", "y"}},  // no quote follows: nothing to double
      // Text of the line next to the value keeps its meaning.
      {"p ", R"(x\)", R"(\"y)", {"p", R"(x\"y)"}},
      {R"(p a\)", R"("v)", "", {"p", R"(a\"v)"}},
      {R"(p a\)", R"(\)", R"(")", {"p", R"(a\\)"}},
      // The program name takes no escapes.
      {"", R"(/opt/a\)", " x", {R"(/opt/a\)", "x"}},
      {R"(")", R"(/my tools\)", R"(" x)", {R"(/my tools\)", "x"}},
  };
  for (const Case& c : table) {
    Bytes line = c.before;
    AppendLiteral(line, c.value, c.rest);
    line += c.rest;
    EXPECT_EQ(SplitCommandLine(line), c.args) << c.before << "|" << c.value << "|" << c.rest;
  }
}

}  // namespace
}  // namespace ls
