#include "ui/chosen_name.h"

#include "platform/cp1251_literal.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/window_look.h"

namespace ls::ui {

std::optional<QString> SettleChosenName(RunState& st, QWidget* over, const QString& chosen) {
  // A name the code page cannot spell names no file the program can use;
  // the caller refuses it with its warning.
  const std::optional<Bytes> spelled = TryToCp(chosen);
  if (!spelled) return chosen;
  const Bytes& name = *spelled;
  bool ambiguous = false;
  if (auto native = st.Fs.FindExisting(name, &ambiguous)) return QString::fromStdString(*native);
  if (!ambiguous) return chosen;
  MessageBox::Show(
      over, MsgKind::Warning,
      Shown(Cat("Извините, имени \r\n\r\n"_w, name,
                "\r\n\r\nсоответствует несколько файлов, имена которых\r\n"_w,
                "различаются только регистром букв.\r\n\r\nВыберите нужный файл !\r\n"_w)));
  return std::nullopt;
}

}  // namespace ls::ui
