/*
 * Turns one command line into a child process and a failure into a message box. RunExternal splits
 * the line, converts its arguments to UTF-8, starts the program at the nice value NiceFor gives
 * and waits for it. Its result tells the caller whether to count a failure.
 */
#include "translate/launcher.h"

#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/process.h"
#include "translate/command_line.h"

namespace ls {

int NiceFor(uint8_t priority) {
  switch (priority) {
    case 0: return -20;
    case 1: return -10;
    case 2: return 0;
    default: return 19;
  }
}

Bytes StartFailureText(BytesView command_line, uint32_t error) {
  // Both failure texts quote the line as it was passed in, before splitting, with only its ASCII
  // letters upper-cased.
  return Cat("Извините, выполнение\r\n\r\n"_w, cp1251::AsciiUpper(command_line),
             "\r\n\r\nневозможно...  (ошибка "_w, std::to_string(error), ")");
}

Bytes ExitFailureText(BytesView command_line, uint32_t exit_code) {
  return Cat("Извините, процесс \r\n\r\n"_w, cp1251::AsciiUpper(command_line),
             "\r\n\r\nзакончен с ошибкой "_w, std::to_string(exit_code), "\r\n");
}

bool RunExternal(Prompter& ask, BytesView command_line, uint8_t priority) {
  std::vector<std::string> argv;
  for (const Bytes& arg : SplitCommandLine(command_line)) argv.push_back(cp1251::ToUtf8(arg));
  ChildProcess child = ChildProcess::Start(argv, NiceFor(priority));
  if (!child.Started()) {
    ask.ShowMessage(MsgKind::Error,
                    StartFailureText(command_line, static_cast<uint32_t>(child.StartError())));
    return false;
  }
  const std::optional<uint32_t> code = child.Wait();
  // An unknown exit code counts as success too, so RunSequence adds nothing to FailureCount for
  // it.
  if (!code || *code == 0) return true;  // a failed wait shows nothing
  ask.ShowMessage(MsgKind::Error, ExitFailureText(command_line, *code));
  return false;
}

}  // namespace ls
