#include "settings/config.h"

namespace ls {

// Placeholder until the settings file lands: the defaults of a first start.
void ReadConfig(RunState& st, Window& win) {
  win.SetEditText(Edit::Source, "c:/source");
  win.SetEditText(Edit::Dest, "c:/dest");
  win.SetHypText("htm");
  win.SetEditText(Edit::StartPage, st.SourceDir + "start.htm");
  for (Variant v : {Variant::Translate, Variant::Koi8, Variant::Mac}) win.SetTicked(v, true);
  st.AddT = "_t";
  st.AddK = "_k";
  st.AddM = "_m";
  st.Priority = 2;
  win.SetEditText(Edit::Seq, "seq_00.seq");
  st.RepCount = 1;
}

void WriteConfig(RunState&, Window&) {}

}  // namespace ls
