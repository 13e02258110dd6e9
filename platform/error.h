#pragma once
// The one exception the platform raises for a file it could not open, create
// or write. Its text is the system's own, with the path in place of %s.
#include <stdexcept>

#include "platform/bytes.h"

namespace ls {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;  // what(): Windows-1251 bytes

  static PlatformError CannotOpen(BytesView path);
  static PlatformError CannotCreate(BytesView path);
  static PlatformError UnableToWrite(BytesView path);
};

}  // namespace ls
