/*
 * Turns the command line into an Options value, or into one error text and no value. getopt_long
 * splits the arguments, and each value must convert to Windows-1251 before its option is looked
 * at. An option that is not given stays empty, which lets the caller keep the setting it already
 * has; one given twice takes the last value. The scan runs on getopt's global variables, so two
 * threads must not parse at the same time.
 */
#include "batch/options.h"

#include <getopt.h>

#include "platform/cp1251.h"

namespace ls::batch {

// A const array at namespace scope is local to its file by default; the extern declaration in the
// header, seen first, is what lets main link to it.
const char kUsage[] =
    "Usage: lingsite-batch [OPTION]...\n"
    "Copy a Windows-1251 site and write its translation, KOI8-R and Macintosh\n"
    "variant pages, as the Create button of the desktop program does.\n"
    "\n"
    "  --ini FILE        settings file (default: lingsite.ini beside the program,\n"
    "                    or $XDG_CONFIG_HOME/lingsite/lingsite.ini when the program\n"
    "                    is installed or its folder is not writable)\n"
    "  --source DIR      source folder of the site\n"
    "  --dest DIR        destination folder\n"
    "  --start FILE      the site's start page\n"
    "  --seq FILE        command sequence file that calls the translator\n"
    "  --variants LIST   variants to write: any of t, k, m, or 'none'\n"
    "  --ext LIST        hypertext extensions, comma-separated (htm,html)\n"
    "  --web-names       keep the source's spelling of names and spell every\n"
    "                    link as the names are on disk (for a web server)\n"
    "  --no-web-names    names as on Windows (the default): created folders\n"
    "                    upper case, files lower case\n"
    "  --clean           empty an existing destination folder first\n"
    "  --pace            keep the desktop program's pauses between steps (a\n"
    "                    sequence's blank line always pauses its second)\n"
    "  --jobs N          copy the files and write the variant pages on N\n"
    "                    threads (default: one per processor; --pace takes 1)\n"
    "  --quiet           do not print the action log\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Options override the settings file. The action log goes to standard\n"
    "output; messages go to standard error. Ctrl-C stops the run (a running\n"
    "translator command finishes first); a second Ctrl-C ends the program at\n"
    "once, and that command with it.\n"
    "\n"
    "Exit status: 0 the run ended after its last stage with nothing to report;\n"
    "1 a check refused the run; 2 usage error; 3 an error ended the run; 4 the\n"
    "run ended after its last stage but logged failures (entries passed over,\n"
    "a page or variant not fully read or written, a translator command that\n"
    "failed or could not start, files the clean-up could not delete); 130\n"
    "stopped on request.\n";

namespace {

// Letters may come in any order and repeat, so "mtt" passes, while an empty list is refused.
// "none" is tested first because the loop would reject it. It is stored as it stands: it contains
// no t, k or m, so a search for those letters finds no variant.
bool ValidVariants(const std::string& v) {
  if (v == "none") return true;
  if (v.empty()) return false;
  for (char c : v)
    if (c != 't' && c != 'k' && c != 'm') return false;
  return true;
}

// Takes plain digits only, so "+4" and " 4" fail, while "007" gives 7. The test of n before each
// multiplication keeps it from overflowing: "25600" reaches 2560 and is refused at the last digit.
// 0 is refused too, since Options uses it for one thread per processor. out is left alone on
// failure.
bool ParseJobs(const char* text, unsigned& out) {
  unsigned n = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9' || n > 256) return false;
    n = n * 10 + static_cast<unsigned>(*c - '0');
  }
  if (*text == '\0' || n < 1 || n > 256) return false;
  out = n;
  return true;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
  enum {
    // Codes start above the range of a char, so none can be mistaken for the '?' that getopt_long
    // returns on an error.
    kIni = 256,
    kSource,
    kDest,
    kStart,
    kSeq,
    kVariants,
    kExt,
    kWebNames,
    kNoWebNames,
    kClean,
    kPace,
    kJobs,
    kQuiet,
    kHelp,
    kVersion
  };
  // getopt_long finds the end of the table by the all-zero entry, so new options go before it. It
  // also accepts unambiguous abbreviations, such as --sou for --source; a new name can make an old
  // abbreviation ambiguous.
  static const option kLong[] = {{"ini", required_argument, nullptr, kIni},
                                 {"source", required_argument, nullptr, kSource},
                                 {"dest", required_argument, nullptr, kDest},
                                 {"start", required_argument, nullptr, kStart},
                                 {"seq", required_argument, nullptr, kSeq},
                                 {"variants", required_argument, nullptr, kVariants},
                                 {"ext", required_argument, nullptr, kExt},
                                 {"web-names", no_argument, nullptr, kWebNames},
                                 {"no-web-names", no_argument, nullptr, kNoWebNames},
                                 {"clean", no_argument, nullptr, kClean},
                                 {"pace", no_argument, nullptr, kPace},
                                 {"jobs", required_argument, nullptr, kJobs},
                                 {"quiet", no_argument, nullptr, kQuiet},
                                 {"help", no_argument, nullptr, kHelp},
                                 {"version", no_argument, nullptr, kVersion},
                                 {nullptr, 0, nullptr, 0}};
  Options o;
  // Keeps getopt from printing its own message, as the caller reports *error.
  opterr = 0;
  // Starts again at the first argument, whatever an earlier scan left in this global.
  optind = 1;
  int c;
  while ((c = getopt_long(argc, argv, "", kLong, nullptr)) != -1) {
    std::optional<Bytes> arg;
    if (optarg) {
      // Done before the switch, so --variants and --jobs, which go on to read the raw optarg, pass
      // this check as well. Options without a value have a null optarg and skip it.
      arg = cp1251::FromUtf8(optarg);
      if (!arg) {
        *error = std::string("'") + optarg + "' has characters outside Windows-1251";
        return std::nullopt;
      }
    }
    switch (c) {
      case kIni: o.ini = arg; break;
      case kSource: o.source = arg; break;
      case kDest: o.dest = arg; break;
      case kStart: o.start = arg; break;
      case kSeq: o.seq = arg; break;
      case kExt: o.ext = arg; break;
      case kVariants:
        if (!ValidVariants(optarg)) {
          *error = std::string("--variants takes letters t, k, m or 'none', not '") + optarg + "'";
          return std::nullopt;
        }
        o.variants = optarg;
        break;
      // Three states: true, false, or no value when neither option is given. With both given, the
      // later one wins.
      case kWebNames: o.web_names = true; break;
      case kNoWebNames: o.web_names = false; break;
      case kClean: o.clean = true; break;
      case kPace: o.pace = true; break;
      case kJobs:
        if (!ParseJobs(optarg, o.jobs)) {
          *error =
              std::string("--jobs takes a number of threads from 1 to 256, not '") + optarg + "'";
          return std::nullopt;
        }
        break;
      case kQuiet: o.quiet = true; break;
      // Only noted here. The scan goes on, so a mistake elsewhere on the line still makes the
      // whole parse fail.
      case kHelp: o.help = true; break;
      case kVersion: o.version = true; break;
      // Reached for an unknown or ambiguous name, a missing value, or a value given to an option
      // that takes none. getopt_long has by then stepped past a long option, so the one at fault
      // is at optind - 1.
      default:
        *error = "unknown option or missing value: '" + std::string(argv[optind - 1]) + "'";
        return std::nullopt;
    }
  }
  // The scan ends with optind at the first argument that is not an option; the program takes none,
  // so a leftover is an error.
  if (optind < argc) {
    *error = std::string("unexpected argument '") + argv[optind] + "'";
    return std::nullopt;
  }
  return o;
}

}  // namespace ls::batch
