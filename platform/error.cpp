/*
 * Builds the exception for a failed file operation and the texts that describe it. The message in
 * what() is fixed at construction from the kind and the path alone; the error number and the
 * refusal travel beside it and reach the text only through WithCause.
 */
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

const char* RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::kNone: return "";
    case Refusal::kNotRegular: return "not a regular file";
    case Refusal::kTooLarge: return "larger than 16 MiB";
    case Refusal::kLinkInPath: return "a symbolic link stands in its path";
    case Refusal::kAmbiguous: return "several names match it ignoring letter case";
    case Refusal::kSameFile: return "it is the file being read";
  }
  return "";
}

// The base class is built before the members, so the text is made from the parameters and not from
// kind_, which has no value yet.
PlatformError::PlatformError(Kind kind, BytesView path, int error, Refusal refusal)
    : std::runtime_error(Text(kind, path)), kind_(kind), error_(error), refusal_(refusal) {}

PlatformError PlatformError::CannotOpen(BytesView path, int error, Refusal refusal) {
  return PlatformError(Kind::CannotOpen, path, error, refusal);
}

PlatformError PlatformError::CannotRead(BytesView path, int error, Refusal refusal) {
  return PlatformError(Kind::CannotRead, path, error, refusal);
}

PlatformError PlatformError::CannotCreate(BytesView path, int error, Refusal refusal) {
  return PlatformError(Kind::CannotCreate, path, error, refusal);
}

// Takes no refusal, so kNone holds and WithCause gives the errno text for these errors.
PlatformError PlatformError::UnableToWrite(BytesView path, int error) {
  return PlatformError(Kind::UnableToWrite, path, error);
}

Bytes PlatformError::WithCause() const {
  // A refusal outranks the error number, which may be set as well: ReadFile passes both EFBIG and
  // kTooLarge, and only the second is told.
  if (refusal_ != Refusal::kNone) return Cat(what(), ": ", RefusalText(refusal_));
  // The program never sets a locale: the system's texts are plain ASCII.
  return Cat(what(), ": ", std::strerror(error_), " (errno ", std::to_string(error_), ")");
}

}  // namespace ls
