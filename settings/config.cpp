#include "settings/config.h"

#include <algorithm>
#include <string>

#include "platform/ini.h"
#include "platform/text_lines.h"
#include "settings/replace_table.h"

namespace ls {
namespace {

constexpr BytesView kRegims = "Regims";
constexpr BytesView kTargets = "Targets";

struct Tick {
  Variant variant;
  BytesView key;
};
constexpr Tick kTicks[] = {
    {Variant::Translate, "Translate"}, {Variant::Koi8, "KOI8"}, {Variant::Mac, "Mac"}};

Bytes HypKey(size_t n) { return "Hyp_" + std::to_string(n); }

// Putting a text into an edit runs its change handler; the variable is then
// taken from the edit whether or not the text changed.
Bytes LoadEdit(Window& win, Edit e, const Bytes& text) {
  win.SetEditText(e, text);
  return win.EditText(e);
}

void ReadExtensions(const IniFile& ini, Window& win) {
  const int32_t count = std::min(ini.ReadInteger(kRegims, "HypCount", 1), kMaxHypLines);
  BytesList lines;
  for (int32_t n = 1; n <= count; ++n)
    lines.push_back(ini.ReadString(kRegims, HypKey(static_cast<size_t>(n)), "htm"));
  win.SetExtensionListText(MultiLineText(lines));
}

void WriteExtensions(IniWriter& ini, const Window& win) {
  const BytesList lines =
      SplitLines(win.ExtensionListText());  // a final line break ends the last line
  ini.WriteInteger(kRegims, "HypCount", static_cast<int32_t>(lines.size()));
  for (size_t n = 1; n <= lines.size(); ++n) ini.WriteString(kRegims, HypKey(n), lines[n - 1]);
}

}  // namespace

void ReadConfig(RunState& st, Window& win) {
  const IniFile ini(st.Fs, st.IniName);
  // First-start folders a Linux user can have, under the home folder.
  const Bytes source = ini.ReadString(kRegims, "Source", st.Dirs.home + "site");
  st.SourceDir = LoadEdit(win, Edit::Source, source);
  const Bytes dest = ini.ReadString(kRegims, "Dest", st.Dirs.home + "site-variants");
  st.DestDir = LoadEdit(win, Edit::Dest, dest);
  ReadExtensions(ini, win);
  st.StartPage = ini.ReadString(kRegims, "StartHTM", st.SourceDir + "start.htm");
  st.StartPage = LoadEdit(win, Edit::StartPage, st.StartPage);
  win.SetWebNames(ini.ReadBool(kRegims, "WebNames", false));
  for (const Tick& t : kTicks) win.SetTicked(t.variant, ini.ReadBool(kTargets, t.key, true));
  st.AddT = ini.ReadString(kTargets, "Add_t", "_t");
  st.AddK = ini.ReadString(kTargets, "Add_k", "_k");
  st.AddM = ini.ReadString(kTargets, "Add_m", "_m");
  st.Priority = static_cast<uint8_t>(ini.ReadInteger(kTargets, "Priority", 2) & 0xFF);
  st.SeqName = ini.ReadString(kTargets, "TranslateSeq", "seq_00.seq");
  st.SeqName = LoadEdit(win, Edit::Seq, st.SeqName);
  LoadTableRows(ini, st, win);
}

void StoreConfig(IniWriter& ini, const RunState& st, const Window& win) {
  ini.WriteString(kRegims, "Source", win.EditText(Edit::Source));
  ini.WriteString(kRegims, "Dest", win.EditText(Edit::Dest));
  WriteExtensions(ini, win);
  ini.WriteString(kRegims, "StartHTM", win.EditText(Edit::StartPage));
  ini.WriteBool(kRegims, "WebNames", win.WebNames());
  for (const Tick& t : kTicks) ini.WriteBool(kTargets, t.key, win.Ticked(t.variant));
  ini.WriteString(kTargets, "Add_t", st.AddT);
  ini.WriteString(kTargets, "Add_k", st.AddK);
  ini.WriteString(kTargets, "Add_m", st.AddM);
  ini.WriteString(kTargets, "TranslateSeq", win.EditText(Edit::Seq));
  StoreTableRows(ini, st, win);
}

void WriteConfig(RunState& st, Window& win) {
  IniEdit ini(st.Fs, st.IniName);
  StoreConfig(ini, st, win);
  ini.Save();
}

}  // namespace ls
