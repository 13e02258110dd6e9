#pragma once
// File modes as the program reads them.
#include <sys/types.h>

namespace ls {

// Read-only as Windows has it: no write bit for anyone, so that the owner
// and root are refused too.
inline bool NoWriteBits(mode_t mode) { return (mode & 0222) == 0; }

}  // namespace ls
