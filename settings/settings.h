#pragma once
// What the settings file holds, as one value: what ReadConfig loads, what
// WriteConfig stores, what the desktop program's controls show and what a
// run is asked for (MakeRequest). The keys of each section are listed in
// the order WriteConfig writes them.
#include <array>
#include <cstdint>

#include "platform/bytes.h"
#include "state/edit_handlers.h"
#include "state/run_request.h"

namespace ls {

struct Settings {
  // [Regims]
  FolderField Source, Dest;  // Source, Dest: the file holds the fields' texts (dir)
  Bytes Extensions;          // HypCount, Hyp_N: the extension list's text, CR LF between lines
  Bytes StartPage;           // StartHTM
  bool WebNames = false;     // WebNames

  // [Targets]
  std::array<bool, 3> Variants{true, true, true};  // Translate, KOI8, Mac (by Variant)
  Bytes AddT = "_t", AddK = "_k", AddM = "_m";     // Add_t, Add_k, Add_m: no control sets them
  uint8_t Priority = 2;                            // Priority: read, never written
  Bytes SeqName;                                   // TranslateSeq

  // [UserReplace]
  int32_t RepCount = 1;  // RepCount: the file holds rows 1 to RepCount
  UserRows Rows;         // Src_N, DstTrn_N, DstKoi_N, DstMac_N
};

// A run of these settings: every input taken as it is, the extension list
// split into its lines, on one thread.
RunRequest MakeRequest(const Settings& s);

}  // namespace ls
