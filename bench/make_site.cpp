// Writes a generated site:
//
//   make_site DIR PAGES [SEED]
//     pages of 5 KB to 5 MB (log-uniform) in 20 folders, each a menu of 30
//     links, Cyrillic prose with a link every ~3 KB and a footer
//   make_site DIR PAGES SEED --size=BYTES --ini=FILE
//     pages of exactly BYTES in folders of 970, made for the comparison with
//     the floor (bench/floor.cpp): no page links to another, and FILE gets
//     settings whose user rows replace the prose's commonest words by
//     themselves (in KOI8-R for the KOI8-R variant), so that a run writes
//     the same bytes as the floor but for the KOI8-R variant's letters
//
// At most 970 distinct names, so that the markup table holds them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_data.h"
#include "platform/cp1251.h"
#include "run/engine/koi8r.h"

namespace {

void WriteFile(const std::filesystem::path& path, ls::BytesView data) {
  std::ofstream(path, std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

ls::Bytes PlainSettings() {
  ls::Bytes ini = "[Regims]\r\nHypCount=2\r\nHyp_1=htm\r\nHyp_2=html\r\n[UserReplace]\r\n";
  const ls::BytesList words = ls::bench::PlainUserRowWords();
  ini += "RepCount=" + std::to_string(words.size()) + "\r\n";
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    ini += ls::Cat("Src_", n, "=", words[i], "\r\nDstTrn_", n, "=", words[i], "\r\nDstKoi_", n, "=",
                   ls::EncodeKoi8r(words[i]), "\r\nDstMac_", n, "=", words[i], "\r\n");
  }
  return ini;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_site DIR PAGES [SEED [--size=BYTES --ini=FILE]]\n", stderr);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const size_t pages = std::stoul(argv[2]);
  std::mt19937 rng(argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : 1);
  size_t fixed = 0;
  std::string ini;
  for (int i = 4; i < argc; ++i) {
    if (std::strncmp(argv[i], "--size=", 7) == 0) fixed = std::stoul(argv[i] + 7);
    if (std::strncmp(argv[i], "--ini=", 6) == 0) ini = argv[i] + 6;
  }
  ls::RunState st;
  const ls::BytesList names = ls::bench::PageNames(970);
  ls::bench::FillTable(st, names);
  std::uniform_real_distribution<double> log_size(std::log(5e3), std::log(5e6));
  uint64_t total = 0;
  for (size_t i = 0; i < pages; ++i) {
    const size_t folder = fixed ? i / names.size() : i % 20;
    const size_t name = fixed ? i % names.size() : (i * 7 + i / 20) % names.size();
    const std::filesystem::path dir = root / ("section" + std::to_string(folder));
    std::filesystem::create_directories(dir);
    const ls::Bytes page =
        fixed ? ls::bench::PlainSitePage(fixed, rng)
              : ls::bench::SitePage(st, static_cast<size_t>(std::exp(log_size(rng))), rng);
    WriteFile(dir / ls::cp1251::ToUtf8(ls::cp1251::Lower(names[name])), page);
    total += page.size();
  }
  WriteFile(root / "start.htm",
            fixed ? "<p>start</p>\r\n" : "<a href=\"section0/index.htm\">start</a>\r\n");
  if (!ini.empty()) WriteFile(ini, PlainSettings());
  std::printf("%zu pages, %.1f MB\n", pages, static_cast<double>(total) / 1e6);
  return 0;
}
