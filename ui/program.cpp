#include "ui/program.h"

#include "platform/cp1251_literal.h"
#include "ui/text.h"

namespace ls::ui {

QString ApplicationTitle() {
  return FromCp("Генерация файлов  многоязыковой поддержки WEB - сайта"_w);
}

Program::Program(RunState& st)
    : form1(st),
      form2(&form1),
      form3(st, form1, &form1),
      form4(st, form1, &form1),
      form5(st, &form1),
      form6(st, form1, &form1) {
  form1.SetDialogs({&form2, &form3, &form4, &form5, &form6});
}

}  // namespace ls::ui
