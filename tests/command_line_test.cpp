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

}  // namespace
}  // namespace ls
