#include "platform/error.h"

#include <cstring>

namespace ls {
namespace {

Bytes Text(PlatformError::Kind kind, BytesView path) {
  switch (kind) {
    case PlatformError::Kind::CannotOpen: return "Cannot open file " + Bytes(path);
    case PlatformError::Kind::CannotRead: return "Cannot read file " + Bytes(path);
    case PlatformError::Kind::CannotCreate: return "Cannot create file " + Bytes(path);
    case PlatformError::Kind::UnableToWrite: return "Unable to write to " + Bytes(path);
  }
  return Bytes(path);
}

}  // namespace

PlatformError::PlatformError(Kind kind, BytesView path, int error)
    : std::runtime_error(Text(kind, path)), kind_(kind), error_(error) {}

PlatformError PlatformError::CannotOpen(BytesView path, int error) {
  return PlatformError(Kind::CannotOpen, path, error);
}

PlatformError PlatformError::CannotRead(BytesView path, int error) {
  return PlatformError(Kind::CannotRead, path, error);
}

PlatformError PlatformError::CannotCreate(BytesView path, int error) {
  return PlatformError(Kind::CannotCreate, path, error);
}

PlatformError PlatformError::UnableToWrite(BytesView path, int error) {
  return PlatformError(Kind::UnableToWrite, path, error);
}

Bytes PlatformError::WithCause() const {
  // The program never sets a locale: the system's texts are plain ASCII.
  return Cat(what(), ": ", std::strerror(error_), " (errno ", std::to_string(error_), ")");
}

}  // namespace ls
