#pragma once
// The one exception the platform raises for a file it could not open, read,
// create or write. Its text is the system's own, with the path in place of
// %s; the system's error number travels beside it, for the places where the
// cause may be told.
#include <stdexcept>
#include <string>

#include "platform/bytes.h"

namespace ls {

class PlatformError : public std::runtime_error {
 public:
  enum class Kind { CannotOpen, CannotRead, CannotCreate, UnableToWrite };

  // error: the system's error number (errno) of the failed call.
  PlatformError(Kind kind, BytesView path, int error);

  static PlatformError CannotOpen(BytesView path, int error);
  static PlatformError CannotRead(BytesView path, int error);
  static PlatformError CannotCreate(BytesView path, int error);
  static PlatformError UnableToWrite(BytesView path, int error);

  // what(): "Cannot open file %s", "Cannot read file %s", "Cannot create
  // file %s" or "Unable to write to %s", in Windows-1251 bytes.
  int ErrorNumber() const { return error_; }
  // The same failure told for another path (a name completed for the user).
  PlatformError ForPath(BytesView path) const { return PlatformError(kind_, path, error_); }
  // what() followed by the system's text for the error number, for standard
  // error and logs: "Cannot open file /x: No such file or directory (errno 2)".
  Bytes WithCause() const;

 private:
  Kind kind_;
  int error_;
};

}  // namespace ls
