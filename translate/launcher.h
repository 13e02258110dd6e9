#pragma once
// The program's only way of running another program: one command line as a
// child process of a chosen priority, waited for on the caller's thread,
// with an error box when it cannot start or ends with a code other than 0.
#include <cstdint>

#include "platform/bytes.h"
#include "state/prompter.h"

namespace ls {

// Nice value of a priority choice: 0 realtime -20, 1 high -10, 2 normal 0,
// 3 and above idle 19.
int NiceFor(uint8_t priority);

Bytes StartFailureText(BytesView command_line, uint32_t error);
Bytes ExitFailureText(BytesView command_line, uint32_t exit_code);

// Splits the line into arguments (no shell), converts them to UTF-8, starts
// the program and blocks until it ends. Lines of any length pass whole.
// False when the program could not start or ended with a code other than 0
// (its error box shown).
bool RunExternal(Prompter& ask, BytesView command_line, uint8_t priority);

}  // namespace ls
