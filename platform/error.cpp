#include "platform/error.h"

namespace ls {

PlatformError PlatformError::CannotOpen(BytesView path) {
  return PlatformError("Cannot open file " + Bytes(path));
}

PlatformError PlatformError::CannotCreate(BytesView path) {
  return PlatformError("Cannot create file " + Bytes(path));
}

PlatformError PlatformError::UnableToWrite(BytesView path) {
  return PlatformError("Unable to write to " + Bytes(path));
}

}  // namespace ls
