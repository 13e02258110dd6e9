/*
 * Moves the settings between the ini file and a Settings value. Reading gives each key its own
 * default and derives the folder fields from the stored text; writing sends the same keys, except
 * Priority, to an IniWriter, which WriteConfig backs with an edit of the settings file. The
 * extension list is one text in memory but a count and numbered keys in the file.
 */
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
// Indexed by the same number as Settings::Variants, so the order must match that of Variant.
constexpr BytesView kVariantKeys[] = {"Translate", "KOI8", "Mac"};  // by Variant

Bytes HypKey(size_t n) { return "Hyp_" + std::to_string(n); }

Bytes ReadExtensions(const IniFile& ini) {
  // A HypCount of 5000 is read as 1000; zero or a negative count runs no turn of the loop and
  // gives an empty list.
  const int32_t count = std::min(ini.ReadInteger(kRegims, "HypCount", 1), kMaxHypLines);
  BytesList lines;
  // A key missing within the count still yields a line, "htm".
  for (int32_t n = 1; n <= count; ++n)
    lines.push_back(ini.ReadString(kRegims, HypKey(static_cast<size_t>(n)), "htm"));
  return MultiLineText(lines);
}

void WriteExtensions(IniWriter& ini, BytesView text) {
  const BytesList lines = SplitLines(text);  // a final line break ends the last line
  ini.WriteInteger(kRegims, "HypCount", static_cast<int32_t>(lines.size()));
  // Keys count from 1 and the list from 0, so Hyp_1 holds lines[0].
  for (size_t n = 1; n <= lines.size(); ++n) ini.WriteString(kRegims, HypKey(n), lines[n - 1]);
}

}  // namespace

Settings ReadConfig(RunState& st) {
  const IniFile ini(st.Fs, st.IniName);
  Settings s;
  // First-start folders a Linux user can have, under the home folder.
  s.Source = TakeFolder(ini.ReadString(kRegims, "Source", st.Dirs.home + "site"));
  s.Dest = TakeFolder(ini.ReadString(kRegims, "Dest", st.Dirs.home + "site-variants"));
  s.Extensions = ReadExtensions(ini);
  // Needs s.Source set already: its dir ends in a separator unless empty, so the file name can be
  // appended directly.
  s.StartPage = ini.ReadString(kRegims, "StartHTM", s.Source.dir + "start.htm");
  s.WebNames = ini.ReadBool(kRegims, "WebNames", false);
  for (size_t v = 0; v < 3; ++v) s.Variants[v] = ini.ReadBool(kTargets, kVariantKeys[v], true);
  s.AddT = ini.ReadString(kTargets, "Add_t", "_t");
  s.AddK = ini.ReadString(kTargets, "Add_k", "_k");
  s.AddM = ini.ReadString(kTargets, "Add_m", "_m");
  // Keeps the low byte only: 258 becomes 2, and -1 becomes 255.
  s.Priority = static_cast<uint8_t>(ini.ReadInteger(kTargets, "Priority", 2) & 0xFF);
  s.SeqName = ini.ReadString(kTargets, "TranslateSeq", "seq_00.seq");
  LoadTableRows(ini, s);
  return s;
}

void StoreConfig(IniWriter& ini, const Settings& s) {
  ini.WriteString(kRegims, "Source", s.Source.dir);
  ini.WriteString(kRegims, "Dest", s.Dest.dir);
  WriteExtensions(ini, s.Extensions);
  ini.WriteString(kRegims, "StartHTM", s.StartPage);
  ini.WriteBool(kRegims, "WebNames", s.WebNames);
  for (size_t v = 0; v < 3; ++v) ini.WriteBool(kTargets, kVariantKeys[v], s.Variants[v]);
  ini.WriteString(kTargets, "Add_t", s.AddT);
  ini.WriteString(kTargets, "Add_k", s.AddK);
  ini.WriteString(kTargets, "Add_m", s.AddM);
  ini.WriteString(kTargets, "TranslateSeq", s.SeqName);
  StoreTableRows(ini, s);
}

void WriteConfig(RunState& st, const Settings& s) {
  // StoreConfig only fills the edit; the file is replaced in the Save call.
  IniEdit ini(st.Fs, st.IniName);
  StoreConfig(ini, s);
  ini.Save();
}

}  // namespace ls
