// lingsite-batch over trees built to mislead it: letter case, links, "..",
// FIFOs and devices, hard links, odd suffixes, things it may not read. Every
// case is built in a scratch folder with a sentinel tree beside the site;
// whatever the case, the sentinel, the site and every folder the case names
// as kept must come out exactly as they went in, the run must end with the
// status the case gives, and its log or standard error must say why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// A user without privileges, for the cases where root would read what the
// case keeps from being read.
constexpr int kNobody = 65534;

struct Case {
  const char* name;
  // Builds the case's own entries in the scratch folder, beside the
  // standard ones (see HostileTree).
  std::function<void(const TempTree&)> build;
  std::vector<std::string> args;  // %T stands for the scratch folder
  int exit_code;
  // Must appear in standard output (the log) or standard error: %T for the
  // scratch folder as it is, %L lower-cased as the folder fields hold it,
  // %U in ASCII upper case as warnings show it.
  std::string says;
  std::vector<std::string> kept = {};  // more folders that must not change
  std::function<void(const TempTree&)> check = {};
  bool unprivileged = false;  // run as nobody (when the test runs as root)
  bool own_program = false;   // a copy of lingsite-batch in %T/prog
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Everything below a folder, as text: names, kinds, contents, link targets.
std::string Fingerprint(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return "missing";
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != decltype(it)();
       it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string rel = fs::relative(p, root).string();
    const auto st = fs::symlink_status(p);
    if (fs::is_symlink(st)) entries[rel] = "link " + fs::read_symlink(p).string();
    else if (fs::is_directory(st)) entries[rel] = "folder";
    else if (fs::is_regular_file(st)) entries[rel] = "file " + ReadAll(p);
    else entries[rel] = "special";
  }
  std::string out;
  for (const auto& [rel, what] : entries) out += rel + ": " + what + "\n";
  return out;
}

std::string Expand(std::string s, const TempTree& t) {
  const std::string root = t.Path().string();
  std::string upper = root, lower = root;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (const auto& [key, value] :
       {std::pair{"%T", root}, std::pair{"%U", upper}, std::pair{"%L", lower}})
    for (size_t k; (k = s.find(key)) != std::string::npos;) s.replace(k, 2, value);
  return s;
}

// The standard entries: a site, a sentinel, a sequence file that runs
// nothing.
void HostileTree(const TempTree& t) {
  t.Write("site/start.htm", "<a href=\"docs/page.htm\">page</a>");
  t.Write("site/Docs/Page.htm", "<a href=\"../start.htm\">start</a>");
  t.Write("site/News/Index.htm", "news");
  t.Write("sentinel/precious.txt", "precious");
  t.Write("sentinel/deep/secret.htm", "secret");
  t.Write("seq.seq", "rem nothing to run\r\n");
}

void Link(const TempTree& t, const std::string& target, const std::string& rel) {
  fs::create_symlink(t.Path() / target, t.Path() / rel);
}

void Fifo(const TempTree& t, const std::string& rel) {
  ASSERT_EQ(::mkfifo((t.Path() / rel).c_str(), 0644), 0);
}

// Copies lingsite-batch into %T/prog, which becomes the program's folder:
// where its clean-up list goes, and a file nobody may run.
std::string OwnProgram(const TempTree& t) {
  t.MakeDir("prog");
  const fs::path copy = t.Path() / "prog" / "lingsite-batch";
  fs::copy_file(LINGSITE_BATCH, copy);
  fs::permissions(t.Path() / "prog", fs::perms::all);
  return copy.string();
}

// Lets nobody reach and write the scratch folder and what is in it.
void OpenToNobody(const TempTree& t) {
  fs::permissions(t.Path(), fs::perms::all);
  for (const auto& e : fs::recursive_directory_iterator(t.Path()))
    if (e.is_directory() && !e.is_symlink() && e.path().filename() != "locked")
      fs::permissions(e.path(), fs::perms::all);
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // 1. Where ".." and hard links lead.
      {"a parent step ('..') after a missing folder leads back into the source",
       [](const TempTree&) {},
       {"--dest", "%T/other/new/../../site", "--clean"},
       1,
       "Warning: Извините, целевой каталог",
       {},
       [](const TempTree& t) { EXPECT_FALSE(t.Exists("other")); }},
      {"a destination file is a hard link to the source file copied onto it",
       [](const TempTree& t) {
         t.MakeDir("out");
         fs::create_hard_link(t.Path() / "site/start.htm", t.Path() / "out/start.htm");
       },
       {},
       4,
       "%L/out/START.HTM -> это тот же файл, что и исходный; не записан"},
      {"a destination file is a hard link to another source file",
       [](const TempTree& t) {
         t.MakeDir("out/DOCS");
         fs::create_hard_link(t.Path() / "site/News/Index.htm", t.Path() / "out/DOCS/page_k.htm");
       },
       {},
       0,
       "%L/site/DOCS/PAGE.HTM -> %L/out/docs/page_k.htm",
       {},
       [](const TempTree& t) {
         EXPECT_FALSE(
             fs::equivalent(t.Path() / "out/DOCS/page_k.htm", t.Path() / "site/News/Index.htm"));
       }},
      // 2. Folders that differ only in letter case.
      {"the destination typed exactly beside its case twin",
       [](const TempTree& t) {
         t.Write("Out/old.txt", "old");
         t.Write("out/keep.txt", "keep");
       },
       {"--dest", "%T/Out", "--clean"},
       0,
       "Файл %U/OUT/OLD.TXT успешно удален",
       {"out"},
       [](const TempTree& t) { EXPECT_EQ(t.Read("Out/start.htm"), t.Read("site/start.htm")); }},
      {"a destination that fits case twins only ignoring case",
       [](const TempTree& t) {
         t.Write("Out/keep.txt", "keep");
         t.Write("out/keep.txt", "keep");
       },
       {"--dest", "%T/OUT", "--clean"},
       1,
       "Warning: Извините, имя \n\n%U/OUT\n\nподходит к нескольким файлам или каталогам",
       {"Out", "out"}},
      {"the source typed exactly beside its case twin",
       [](const TempTree& t) { t.Write("Site/start.htm", "the other site"); },
       {"--source", "%T/Site", "--start", "%T/Site/start.htm"},
       0,
       "%L/site/START.HTM -> %L/out/START.HTM",
       {"Site"},
       [](const TempTree& t) { EXPECT_EQ(t.Read("out/start.htm"), "the other site"); }},
      {"a source that fits case twins only ignoring case",
       [](const TempTree& t) { t.Write("Site/start.htm", "the other site"); },
       {"--source", "%T/SITE"},
       1,
       "Warning: Извините, имя \n\n%U/SITE\n\n",
       {"Site"},
       [](const TempTree& t) { EXPECT_FALSE(t.Exists("out")); }},
      // 3. A link beside a real folder of the same name ignoring case.
      {"the clean-up meets a folder and a link to elsewhere of the same name",
       [](const TempTree& t) {
         t.Write("out/sub/precious.txt", "mine");
         Link(t, "sentinel", "out/SUB");
       },
       {"--clean"},
       0,
       "Файл %U/OUT/SUB/PRECIOUS.TXT успешно удален",
       {},
       [](const TempTree& t) {
         EXPECT_FALSE(t.Exists("out/sub"));
         EXPECT_FALSE(t.Exists("out/SUB"));
       }},
      {"the source has a folder and a link to elsewhere of the same name",
       [](const TempTree& t) {
         t.Write("site/sub/page.htm", "sub");
         Link(t, "sentinel", "site/SUB");
       },
       {},
       4,
       "%L/site/sub -> отличается от %L/site/SUB только регистром букв, не копируется",
       {},
       [](const TempTree& t) {
         EXPECT_FALSE(t.Exists("out/SUB"));
         EXPECT_FALSE(t.Exists("out/precious.txt"));
       }},
      // 4. Links already in the destination.
      {"a destination file is a link to a file elsewhere",
       [](const TempTree& t) {
         t.MakeDir("out");
         Link(t, "sentinel/precious.txt", "out/start.htm");
       },
       {},
       0,
       "%L/site/START.HTM -> %L/out/START.HTM",
       {},
       [](const TempTree& t) {
         EXPECT_FALSE(fs::is_symlink(t.Path() / "out/start.htm"));
         EXPECT_EQ(t.Read("out/start.htm"), t.Read("site/start.htm"));
       }},
      {"a destination folder is a link to a folder elsewhere",
       [](const TempTree& t) {
         t.MakeDir("out");
         Link(t, "sentinel/deep", "out/docs");
       },
       {},
       4,
       "%L/out/DOCS -> ссылка на месте каталога, в неё ничего не записывается"},
      {"the clean-up's list is a link to a file elsewhere",
       [](const TempTree& t) {
         t.Write("out/old/x.txt", "x");
         t.MakeDir("prog");
         Link(t, "sentinel/precious.txt", "prog/del_dir.txt");
       },
       {"--clean"},
       0,
       "Каталог %U/OUT/OLD успешно удален",
       {},
       [](const TempTree& t) { EXPECT_FALSE(t.Exists("prog/del_dir.txt")); },
       false,
       true},
      // With web names the destination takes the source's spelling: links
      // standing under that spelling are no way out either.
      {"web names: a destination folder under the source's spelling is a link elsewhere",
       [](const TempTree& t) {
         t.MakeDir("out");
         Link(t, "sentinel/deep", "out/Docs");
       },
       {"--web-names"},
       4,
       "%L/out/Docs -> ссылка на месте каталога, в неё ничего не записывается"},
      {"web names: a page under the source's spelling is a link to a file elsewhere",
       [](const TempTree& t) {
         t.MakeDir("out/Docs");
         Link(t, "sentinel/deep/secret.htm", "out/Docs/Page.htm");
         Link(t, "sentinel/precious.txt", "out/Docs/Page_k.htm");
       },
       {"--web-names"},
       0,
       "Ссылок, исправленных по написанию имён на диске: 3",
       {},
       [](const TempTree& t) {
         EXPECT_FALSE(fs::is_symlink(t.Path() / "out/Docs/Page.htm"));
         EXPECT_EQ(t.Read("out/Docs/Page.htm"), t.Read("site/Docs/Page.htm"));
         EXPECT_EQ(t.Read("out/start.htm"), "<a href=\"Docs/Page.htm\">page</a>");
       }},
      {"web names: a FIFO where a page's copy goes is neither opened nor counted",
       [](const TempTree& t) {
         t.MakeDir("out/Docs");
         Fifo(t, "out/Docs/Page.htm");
       },
       {"--web-names"},
       4,
       // Page_k.htm and Page_m.htm link to ../start.htm; the copy that was
       // not written has no links of its own, nor passes them to the next.
       "Ссылок, ведущих точно на файл: 2\n",
       {},
       [](const TempTree& t) {
         EXPECT_EQ(fs::status(t.Path() / "out/Docs/Page.htm").type(), fs::file_type::fifo);
       }},
      // 5. Source entries that differ only in letter case.
      {"source names that differ only in letter case",
       [](const TempTree& t) {
         t.Write("site/A.htm", "A");
         t.Write("site/a.htm", "a");
         t.Write("site/Dir/x.txt", "x");
         t.Write("site/dir/y.txt", "y");
         t.Write("site/Статья.htm", "С");
         t.Write("site/статья.htm", "с");
       },
       {},
       4,
       "%L/site/статья.htm -> отличается от %L/site/Статья.htm только регистром букв, не "
       "копируется",
       {},
       [](const TempTree& t) {
         EXPECT_EQ(t.Read("out/a.htm"), "A");
         EXPECT_TRUE(t.Exists("out/DIR/x.txt"));
         EXPECT_FALSE(t.Exists("out/DIR/y.txt"));
       }},
      {"destination folders that fit a folder's name only ignoring case",
       [](const TempTree& t) {
         t.Write("out/Docs/keep.txt", "1");
         t.Write("out/docs/keep.txt", "2");
       },
       {},
       4,
       "%L/out/DOCS -> имени соответствуют несколько каталогов, различающихся только регистром "
       "букв; в него ничего не записывается",
       {"out/Docs", "out/docs"}},
      {"destination files that fit a variant's name only ignoring case",
       [](const TempTree& t) {
         t.Write("out/START_K.HTM", "1");
         t.Write("out/Start_k.htm", "2");
       },
       {},
       4,
       "%L/out/start_k.htm -> имени соответствуют несколько файлов, различающихся только "
       "регистром букв; файл не записан",
       {},
       [](const TempTree& t) {
         EXPECT_EQ(t.Read("out/START_K.HTM"), "1");
         EXPECT_EQ(t.Read("out/Start_k.htm"), "2");
         EXPECT_TRUE(t.Exists("out/start_m.htm"));
       }},
      // 6. FIFOs and devices.
      {"a FIFO in the source",
       [](const TempTree& t) { Fifo(t, "site/pipe.htm"); },
       {},
       4,
       "%L/site/PIPE.HTM -> не обычный файл (канал, сокет или устройство), не копируется"},
      {"a FIFO as the command sequence file",
       [](const TempTree& t) { Fifo(t, "pipe.seq"); },
       {"--seq", "%T/pipe.seq"},
       1,
       "Warning: Извините, файл \n\n%U/PIPE.SEQ\n\nне существует или недоступен."},
      {"a FIFO where a destination file goes",
       [](const TempTree& t) {
         t.MakeDir("out");
         Fifo(t, "out/start.htm");
       },
       {},
       4,
       "%L/out/START.HTM -> на этом месте не обычный файл (канал, сокет или устройство); не "
       "записан"},
      {"a FIFO as the settings file",
       [](const TempTree& t) { Fifo(t, "fifo.ini"); },
       {"--ini", "%T/fifo.ini"},
       3,
       "Error: Cannot open file %T/fifo.ini: not a regular file"},
      {"a source link to a device",
       [](const TempTree& t) { fs::create_symlink("/dev/zero", t.Path() / "site/zero.htm"); },
       {},
       4,
       "%L/site/ZERO.HTM -> не обычный файл (канал, сокет или устройство), не копируется"},
      {"a device as the command sequence file",
       [](const TempTree&) {},
       {"--seq", "/dev/zero"},
       1,
       "Warning: Извините, файл \n\n/DEV/ZERO\n\nне существует или недоступен."},
      {"a command sequence file past 16 MiB",
       [](const TempTree& t) {
         t.Write("big.seq", "");
         fs::resize_file(t.Path() / "big.seq", (size_t{16} << 20) + 1);
       },
       {"--seq", "%T/big.seq", "--variants", "t"},
       3,
       "Error: Cannot read file %T/big.seq: larger than 16 MiB"},
      // 7. Suffixes are names.
      {"a suffix that climbs out of the destination",
       [](const TempTree& t) { t.Write("climb.ini", "[Targets]\r\nAdd_k=/../../X\r\n"); },
       {"--ini", "%T/climb.ini"},
       1,
       "Warning: Извините, суффикс имени файла \n\n/../../X\n\n",
       {},
       [](const TempTree& t) {
         EXPECT_FALSE(t.Exists("out"));
         EXPECT_FALSE(t.Exists("X"));
       }},
      // 8. What cannot be read.
      {"a source folder that cannot be listed",
       [](const TempTree& t) {
         t.Write("site/locked/page.htm", "p");
         fs::permissions(t.Path() / "site/locked", fs::perms::none);
       },
       {},
       4,
       "%L/site/LOCKED -> не удаётся прочитать каталог, он пропущен",
       {},
       [](const TempTree& t) { EXPECT_TRUE(t.Exists("out/start.htm")); },
       true},
      {"a broken link in the source",
       [](const TempTree& t) { Link(t, "nowhere", "site/broken.htm"); },
       {},
       4,
       "%L/site/BROKEN.HTM -> ссылка никуда не ведёт, не копируется",
       {},
       [](const TempTree& t) { EXPECT_TRUE(t.Exists("out/NEWS/index_k.htm")); }},
      // 9. Failures a run goes on from.
      {"a translator that fails",
       [](const TempTree& t) { t.Write("false.seq", "false \"%t\"\r\n"); },
       {"--seq", "%T/false.seq", "--variants", "t"},
       4,
       "Error: Извините, процесс \n\nFALSE \"%U/OUT/DOCS/PAGE_T.HTM\"\n\nзакончен с ошибкой 1"},
      {"a translator that cannot start",
       [](const TempTree& t) { t.Write("none.seq", "/nonexistent/translator \"%t\"\r\n"); },
       {"--seq", "%T/none.seq", "--variants", "t"},
       4,
       "Error: Извините, выполнение\n\n/NONEXISTENT/TRANSLATOR"},
      {"the clean-up leaves a read-only file",
       [](const TempTree& t) {
         t.Write("out/ro.txt", "ro");
         fs::permissions(t.Path() / "out/ro.txt", fs::perms::owner_read);
       },
       {"--clean"},
       4,
       "Файл %U/OUT/RO.TXT удалить не удалось..."},
      {"a variant that cannot be written",
       [](const TempTree& t) {
         t.Write("out/start_k.htm", "ro");
         fs::permissions(t.Path() / "out/start_k.htm", fs::perms::owner_read);
       },
       {},
       4,
       "%L/out/start_k.htm -> не удаётся создать файл"},
  };
  return cases;
}

class HostileTrees : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileTrees, NothingOutsideTheDestinationChangesAndTheRunSaysWhy) {
  const Case& c = Cases()[GetParam()];
  TempTree t;
  HostileTree(t);
  c.build(t);
  const bool drop = c.unprivileged && ::geteuid() == 0;
  std::string program = c.own_program || drop ? OwnProgram(t) : LINGSITE_BATCH;
  if (drop) OpenToNobody(t);

  std::vector<std::string> kept = {"sentinel", "site"};
  kept.insert(kept.end(), c.kept.begin(), c.kept.end());
  std::map<std::string, std::string> before;
  for (const std::string& k : kept) before[k] = Fingerprint(t.Path() / k);

  std::vector<std::string> argv;
  if (drop)
    argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
            "--regid=" + std::to_string(kNobody), "--clear-groups", "--"};
  argv.push_back(program);
  // Two workers whatever the machine: the rules hold for pages run side by side.
  for (const std::string a :
       {"--ini", "%T/none.ini", "--source", "%T/site", "--dest", "%T/out", "--start",
        "%T/site/start.htm", "--seq", "%T/seq.seq", "--variants", "km", "--jobs", "2"})
    argv.push_back(Expand(a, t));
  for (const std::string& a : c.args) argv.push_back(Expand(a, t));  // later options win

  test::ChildOptions guard;
  guard.timeout_seconds = 30;  // a FIFO that blocks the run must fail the case, not hang it
  const test::ChildResult r = test::RunChild(argv, {}, guard);
  ASSERT_FALSE(r.timed_out) << r.out << r.err;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  const std::string says = Expand(c.says, t);
  EXPECT_TRUE(r.out.find(says) != std::string::npos || r.err.find(says) != std::string::npos)
      << "wanted: " << says << "\nlog:\n"
      << r.out << "\nstandard error:\n"
      << r.err;
  for (const std::string& k : kept) EXPECT_EQ(Fingerprint(t.Path() / k), before[k]) << k;
  if (c.check) c.check(t);
}

std::string CaseName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  bool upper = true;
  for (const char c : std::string(Cases()[info.param].name)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      upper = true;
      continue;
    }
    name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    upper = false;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTrees, ::testing::Range(size_t{0}, Cases().size()),
                         CaseName);

}  // namespace
}  // namespace ls
