#pragma once
// Where the program finds and keeps its own files.
//
// A program folder the user can write (a build tree, a portable copy) keeps
// everything, as the program always did. An installed program (its data
// folder <prefix>/share/lingsite/ lies beside its bin/) or one in a folder
// the user cannot write keeps its settings in $XDG_CONFIG_HOME/lingsite/
// (~/.config/lingsite/), the clean-up's folder list in
// $XDG_STATE_HOME/lingsite/ (~/.local/state/lingsite/), and reads its help
// text from the data folder when none lies beside the program.
#include <functional>
#include <optional>
#include <string>

#include "platform/bytes.h"

namespace ls {

struct AppDirs {
  Bytes home;      // the user's home folder, for the first-start defaults
  Bytes settings;  // holds lingsite.ini
  Bytes state;     // holds the clean-up's folder list
  Bytes help;      // the help text file
};                 // folders end in '/'

// An environment variable's value; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnv(const char* name);

// program_dir: the executable's folder, ending in '/'. Creates nothing.
AppDirs FindAppDirs(const Bytes& program_dir, const EnvLookup& env = ProcessEnv);

}  // namespace ls
