#pragma once
// The command line of lingsite-batch.
#include <optional>
#include <string>

#include "platform/bytes.h"

namespace ls::batch {

struct Options {
  std::optional<Bytes> ini, source, dest, start, seq, ext;
  std::optional<std::string> variants;  // letters t, k, m, or "none"
  std::optional<bool> web_names;
  bool clean = false, pace = false, quiet = false;
  unsigned jobs = 0;  // 0: one per processor
  bool help = false, version = false;
};

// Nothing, with the reason in *error, when the command line is wrong.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);

extern const char kUsage[];

}  // namespace ls::batch
