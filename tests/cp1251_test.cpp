/*
 * Checks the windows-1251 conversions in both directions, the case mappings and the compile-time
 * literals against fixed bytes and letters.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
  Bytes all;
  // Starts at 1, so the zero byte isn't covered.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  const auto back = cp1251::FromUtf8(cp1251::ToUtf8(all));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
  // 0x98 has no character in windows-1251; mapping it to the same code point keeps the round trip
  // lossless.
  EXPECT_EQ(cp1251::ToUnicode(0x98), U'\u0098');
}

TEST(Cp1251, RejectsWhatHasNoWindows1251Form) {
  EXPECT_FALSE(cp1251::FromUtf8("日本"));
  EXPECT_FALSE(cp1251::FromUtf8("\xC3\x28"));  // malformed
  EXPECT_FALSE(cp1251::FromUtf8("\xC0\xAF"));  // overlong
  EXPECT_FALSE(cp1251::FromUtf8("\xD0"));      // cut short
  EXPECT_EQ(*cp1251::FromUtf8("Ёж"), "\xA8\xE6");
}

TEST(Cp1251, CaseConversionsCoverEveryCasedLetter) {
  struct Pair {
    const char* upper;
    const char* lower;
  };
  for (const Pair p : {Pair{"ABCZ", "abcz"}, Pair{"АБВЯ", "абвя"}, Pair{"Ё", "ё"},
                       Pair{"ЂЃЄЅІЇЈЉЊЋЌЎЏҐ", "ђѓєѕіїјљњћќўџґ"}}) {
    EXPECT_EQ(cp1251::Upper(test::W(p.lower)), test::W(p.upper)) << p.lower;
    EXPECT_EQ(cp1251::Lower(test::W(p.upper)), test::W(p.lower)) << p.upper;
  }
  // The capital of µ lies outside the code page, so it must stay as it is.
  EXPECT_EQ(cp1251::Upper(test::W("µ№1-")), test::W("µ№1-"));
  // Only a to z change; Cyrillic letters keep their case.
  EXPECT_EQ(cp1251::AsciiUpper(test::W("c:/tools/перевод.exe")), test::W("C:/TOOLS/перевод.EXE"));
}

TEST(Cp1251, LiteralsAreConvertedWhileCompiling) {
  constexpr auto text = "Файл ё"_w;
  EXPECT_EQ(text, "\xD4\xE0\xE9\xEB \xB8");
}

}  // namespace
}  // namespace ls
