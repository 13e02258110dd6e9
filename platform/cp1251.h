#pragma once
// The Windows-1251 code page: conversion to and from UTF-8 and the two
// letter-case conversions the program uses.
#include <optional>
#include <string>

#include "platform/bytes.h"

namespace ls::cp1251 {

// Unicode code point of a byte. The one unassigned byte 0x98 maps to U+0098
// so that every byte string converts and converts back unchanged.
char32_t ToUnicode(unsigned char c);

// Byte for a code point, or nothing when the code page has no such character.
std::optional<unsigned char> FromUnicode(char32_t cp);

std::string ToUtf8(BytesView s);
// Nothing when the text is not valid UTF-8 or holds a character outside the
// code page.
std::optional<Bytes> FromUtf8(std::string_view utf8);

// Code-page-aware casing: Latin letters, А–Я/а–я, Ё/ё and the other Cyrillic
// letters of the code page that have a case pair.
unsigned char Upper(unsigned char c);
unsigned char Lower(unsigned char c);
Bytes Upper(BytesView s);
Bytes Lower(BytesView s);

// ASCII casing: a–z only; every other byte, Cyrillic included, is kept.
Bytes AsciiUpper(BytesView s);

}  // namespace ls::cp1251
