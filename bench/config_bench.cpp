// Saving the settings with a full replacement table: WriteConfig, which
// replaces the file once, beside the same keys saved one by one (a file
// replaced and flushed per key), side by side in each round. Prints the
// medians and their ratio.
//
//   config_bench [ROUNDS] [FOLDER]     (default: 7 rounds, in $TMPDIR or /tmp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/ini.h"
#include "settings/config.h"

namespace {

using Clock = std::chrono::steady_clock;

// Settings with every row of the table filled.
ls::Settings Filled() {
  ls::Settings s;
  s.Source = ls::TakeFolder("/srv/site");
  s.Dest = ls::TakeFolder("/srv/site-variants");
  s.StartPage = "/srv/site/start.htm";
  s.SeqName = "/srv/translate.seq";
  s.Extensions = "htm\r\nhtml\r\nshtml";
  s.RepCount = ls::kUserRows;
  for (int row = 1; row <= ls::kUserRows; ++row)
    for (int col = 1; col <= 4; ++col)
      s.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] =
          *ls::cp1251::FromUtf8("строка " + std::to_string(row * 10 + col));
  return s;
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = argc > 2 ? argv[2] : tmp ? tmp : "/tmp";
  folder += "/lingsite-config-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  struct Cleanup {
    std::string dir;
    ~Cleanup() { std::filesystem::remove_all(dir); }
  } cleanup{folder};

  ls::RunState st;
  const ls::Settings settings = Filled();
  std::vector<double> once, per_key;
  for (int r = 0; r < rounds; ++r) {
    // From an empty file each time, so that every key is written.
    st.IniName = *ls::cp1251::FromUtf8(folder + "/once.ini");
    std::filesystem::remove(folder + "/once.ini");
    auto start = Clock::now();
    ls::WriteConfig(st, settings);
    once.push_back(Millis(Clock::now() - start));

    std::filesystem::remove(folder + "/per_key.ini");
    ls::IniFile ini(st.Fs, *ls::cp1251::FromUtf8(folder + "/per_key.ini"));
    start = Clock::now();
    ls::StoreConfig(ini, settings);
    per_key.push_back(Millis(Clock::now() - start));
  }
  std::printf("settings save, full table, %d rounds in %s (medians)\n", rounds, folder.c_str());
  std::printf("  WriteConfig, one replacement: %8.2f ms\n", Median(once));
  std::printf("  the same keys one by one:     %8.2f ms\n", Median(per_key));
  std::printf("  one by one / one replacement: %8.1fx\n", Median(per_key) / Median(once));
  return 0;
}
