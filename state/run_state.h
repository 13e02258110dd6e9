#pragma once
// The one set of variables through which the window, the settings, the
// dialogs and the three stages of a run share their data. The programs make
// exactly one; tests make their own.
#include <array>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/fs.h"

namespace ls {

constexpr int kMaxMarkupRows = 1001;  // rows 0..1000 of the length arrays
constexpr int kUserRows = 30;         // data rows of the replacement table

struct RunState {
  Bytes SourceDir;  // lower case, trailing separator, or empty
  Bytes DestDir;    // lower case, trailing separator, or empty
  Bytes StartPage;
  Bytes IniName;
  Bytes SeqName;
  Bytes AddT = "_t", AddK = "_k", AddM = "_m";
  uint8_t Priority = 2;
  bool StopFlag = false;
  uint16_t HtmCount = 0;     // wraps at 65536, sign never used
  uint16_t TargetTotal = 0;
  uint16_t TargetDone = 0;
  int32_t RepCount = 0;

  // The markup table: four parallel columns and their byte lengths.
  BytesList MarkupSrc, MarkupTrn, MarkupKoi, MarkupMac;
  std::array<int32_t, kMaxMarkupRows> LenSrc{}, LenTrn{}, LenKoi{}, LenMac{};

  BytesList TransList;
  BytesList DirList;

  // Not settings: where the program lives, and the file system with its
  // cache of folder listings.
  Bytes ProgramDir;
  FileSystem Fs;
};

}  // namespace ls
