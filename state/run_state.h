#pragma once
// The one set of variables through which the window, the settings, the
// dialogs and the three stages of a run share their data. The programs make
// exactly one; tests make their own.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/app_dirs.h"
#include "platform/bytes.h"
#include "platform/fs.h"
#include "state/markup_table.h"
#include "state/written_pages.h"

namespace ls {

constexpr int kUserRows = 30;  // data rows of the replacement table

struct RunState {
  Bytes SourceDir;  // lower case, trailing separator, or empty
  Bytes DestDir;    // lower case, trailing separator, or empty
  // The two folders as the user spelt them (ChangeFolderField): a run
  // resolves SourceDir and DestDir by these.
  Bytes SourceTyped, DestTyped;
  Bytes StartPage;
  Bytes IniName;
  Bytes SeqName;
  Bytes AddT = "_t", AddK = "_k", AddM = "_m";
  uint8_t Priority = 2;
  bool StopFlag = false;
  uint16_t HtmCount = 0;  // wraps at 65536, sign never used
  uint16_t TargetTotal = 0;
  uint16_t TargetDone = 0;
  int32_t RepCount = 0;
  // Failures logged since Create was pressed (see LogFailure).
  uint32_t FailureCount = 0;

  // Threads stage 1 copies files on and stage 2 runs its pages on:
  // 1 in the desktop program, which runs on its window's thread alone;
  // lingsite-batch takes --jobs.
  unsigned Workers = 1;

  MarkupTable Markup;

  BytesList TransList;
  BytesList DirList;
  // Destination folders this run may not write into, upper-cased: a link or
  // an ambiguous name stands there (see run/targets.h).
  BytesList RefusedFolders;

  // Web names: the destination spelled as the source is on disk, and the
  // written pages' links checked against it. Taken from the window when a
  // run starts.
  bool WebNames = false;
  WrittenPageList WrittenPages;  // filled only with web names
  // With web names: copies of pages that stage 1 was refused (something
  // else stands at the name), which the link pass leaves alone.
  std::unordered_set<Bytes> UncopiedPages;
  // Source entries a walk passed over as case twins of an earlier one, by
  // their on-disk paths: the link pass lets no link lead to them.
  std::unordered_set<Bytes> TwinsPassedOver;

  // Not settings: where the program keeps its own files, and the file
  // system with its cache of folder listings.
  AppDirs Dirs;
  FileSystem Fs;
};

}  // namespace ls
