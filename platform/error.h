#pragma once
// The one exception the platform raises for a file it could not open, read,
// create or write. Its text is the system's own, with the path in place of
// %s; the system's error number travels beside it, for the places where the
// cause may be told.
#include <stdexcept>
#include <string>

#include "platform/bytes.h"

namespace ls {

// Why the program refused a file on its own where the system would have let
// it through: a run reads only regular files, writes below its destination
// through no symbolic link, and never guesses between names.
enum class Refusal {
  kNone,
  kNotRegular,  // a FIFO, socket or device, or a link to one
  kTooLarge,    // longer than a whole-file read takes
  kLinkInPath,  // a symbolic link stands where a write needs a folder
  kAmbiguous,   // several entries match a name ignoring letter case, none exactly
  kSameFile,    // the target is the very file being read
};

class PlatformError : public std::runtime_error {
 public:
  enum class Kind { CannotOpen, CannotRead, CannotCreate, UnableToWrite };

  // error: the system's error number (errno) of the failed call; refusal:
  // the program's own reason, when it refused the file itself.
  PlatformError(Kind kind, BytesView path, int error, Refusal refusal = Refusal::kNone);

  static PlatformError CannotOpen(BytesView path, int error, Refusal refusal = Refusal::kNone);
  static PlatformError CannotRead(BytesView path, int error, Refusal refusal = Refusal::kNone);
  static PlatformError CannotCreate(BytesView path, int error, Refusal refusal = Refusal::kNone);
  static PlatformError UnableToWrite(BytesView path, int error);

  // what(): "Cannot open file %s", "Cannot read file %s", "Cannot create
  // file %s" or "Unable to write to %s", in Windows-1251 bytes.
  int ErrorNumber() const { return error_; }
  Refusal Why() const { return refusal_; }
  // The same failure told for another path (a name completed for the user).
  PlatformError ForPath(BytesView path) const {
    return PlatformError(kind_, path, error_, refusal_);
  }
  // what() followed by the cause, for standard error and logs: the system's
  // text for the error number ("Cannot open file /x: No such file or
  // directory (errno 2)"), or the program's reason for a refusal ("Cannot
  // open file /x: not a regular file").
  Bytes WithCause() const;

 private:
  Kind kind_;
  int error_;
  Refusal refusal_;
};

// The program's reason for a refusal, in the words of WithCause().
const char* RefusalText(Refusal refusal);

}  // namespace ls
