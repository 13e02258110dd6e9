#pragma once
// What a run asks the user, in the four kinds of message box: a warning or
// an error with OK, a question with Yes and No, one with OK and Cancel.
#include "platform/bytes.h"

namespace ls {

enum class MsgKind { Warning, Error, ConfirmYesNo, ConfirmOkCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Answer ShowMessage(MsgKind kind, const Bytes& text) = 0;
};

}  // namespace ls
