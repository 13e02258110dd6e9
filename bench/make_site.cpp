// Writes a generated site: make_site DIR PAGES [SEED]. Pages of 5 KB to 5 MB
// (log-uniform) in 20 folders, each a menu of 30 links, Cyrillic prose with
// a link every ~3 KB and a footer; at most 970 distinct names, so that the
// markup table holds them.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_data.h"
#include "platform/cp1251.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_site DIR PAGES [SEED]\n", stderr);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const size_t pages = std::stoul(argv[2]);
  std::mt19937 rng(argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : 1);
  ls::RunState st;
  const ls::BytesList names = ls::bench::PageNames(970);
  ls::bench::FillTable(st, names);
  std::uniform_real_distribution<double> log_size(std::log(5e3), std::log(5e6));
  uint64_t total = 0;
  for (size_t i = 0; i < pages; ++i) {
    const std::filesystem::path dir = root / ("section" + std::to_string(i % 20));
    std::filesystem::create_directories(dir);
    const auto size = static_cast<size_t>(std::exp(log_size(rng)));
    const ls::Bytes page = ls::bench::SitePage(st, size, rng);
    const std::string name =
        ls::cp1251::ToUtf8(ls::cp1251::Lower(names[(i * 7 + i / 20) % names.size()]));
    std::ofstream(dir / name, std::ios::binary)
        .write(page.data(), static_cast<std::streamsize>(page.size()));
    total += page.size();
  }
  std::ofstream(root / "start.htm", std::ios::binary)
      << "<a href=\"section0/index.htm\">start</a>\r\n";
  std::printf("%zu pages, %.1f MB\n", pages, static_cast<double>(total) / 1e6);
  return 0;
}
