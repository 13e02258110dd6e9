#pragma once
// A run's working state: its stop request, counters and lists, the markup
// table, and what the program keeps for every run (where its files live,
// the file system). The inputs of a run are its request (run_request.h).
// The programs make exactly one; tests make their own.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/app_dirs.h"
#include "platform/bytes.h"
#include "platform/fs.h"
#include "state/markup_table.h"
#include "state/written_pages.h"

namespace ls {

struct RunState {
  // Set by the front end (Esc, Ctrl-C, Выход) inside the view's calls;
  // cleared when a run ends.
  bool StopFlag = false;
  uint16_t HtmCount = 0;  // wraps at 65536, sign never used
  uint16_t TargetTotal = 0;
  uint16_t TargetDone = 0;
  // Failures logged since Create was pressed (see LogFailure).
  uint32_t FailureCount = 0;

  MarkupTable Markup;

  BytesList TransList;
  BytesList DirList;
  // Destination folders this run may not write into, upper-cased: a link or
  // an ambiguous name stands there (see run/passes/targets.h).
  BytesList RefusedFolders;

  WrittenPageList WrittenPages;  // filled only with web names
  // With web names: copies of pages that stage 1 was refused (something
  // else stands at the name), which the link pass leaves alone.
  std::unordered_set<Bytes> UncopiedPages;
  // Source entries a walk passed over as case twins of an earlier one, by
  // their on-disk paths: the link pass lets no link lead to them.
  std::unordered_set<Bytes> TwinsPassedOver;

  // Not a run's: the settings file, where the program keeps its own files,
  // and the file system with its cache of folder listings.
  Bytes IniName;
  AppDirs Dirs;
  FileSystem Fs;
};

}  // namespace ls
