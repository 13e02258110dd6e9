// Where the program keeps its settings and its clean-up list, and where it
// finds its help text: beside itself, or in the user's folders when it is
// installed or cannot write its own folder.
#include "platform/app_dirs.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/temp_tree.h"

namespace ls {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// The lookup keeps its own copy of the map, because the tests pass temporaries such as From({})
// that are gone once the full expression ends. A name missing from the map gives nullopt, while
// one set to "" gives an empty string, so the two can be told apart.
EnvLookup From(const Env& env) {
  return [env](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

TEST(AppDirs, ThePlacesFollowFromTheProgramsFolderAndTheEnvironment) {
  test::TempTree t;
  const Bytes r = t.Root();
  t.MakeDir("portable");
  t.Write("usr/bin/lingsite", "");
  t.Write("usr/share/lingsite/lingsite.txt", "help");
  // A help text lies beside this program while its share folder stays empty, so the last case can
  // only get its path from opt/bin.
  t.Write("opt/bin/lingsite.txt", "own help");
  t.MakeDir("opt/share/lingsite");
  // One folder ends with a slash and the other does not. The cases expect "/cfg/lingsite/" and
  // "/st/lingsite/", so a slash is added only where it is missing.
  const Env xdg{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/st/"}};
  struct Case {
    const char* what;
    Bytes program;
    Env env;
    AppDirs expected;
  };
  // The four expected paths stand in the order home, settings, state, help.
  const Case cases[] = {
      {"a writable folder of its own keeps everything",
       r + "portable/",
       xdg,
       {"/home/u/", r + "portable/", r + "portable/", r + "portable/lingsite.txt"}},
      // Writable or not (root may write anywhere), an installation is the
      // package manager's.
      {"an installed program uses the XDG folders",
       r + "usr/bin/",
       xdg,
       {"/home/u/", "/cfg/lingsite/", "/st/lingsite/", r + "usr/share/lingsite/lingsite.txt"}},
      {"without XDG variables the folders are below the home folder",
       r + "usr/bin/",
       {{"HOME", "/home/u"}},
       {"/home/u/", "/home/u/.config/lingsite/", "/home/u/.local/state/lingsite/",
        r + "usr/share/lingsite/lingsite.txt"}},
      {"relative or empty XDG variables are ignored",
       r + "usr/bin/",
       {{"HOME", "/home/u/"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}},
       {"/home/u/", "/home/u/.config/lingsite/", "/home/u/.local/state/lingsite/",
        r + "usr/share/lingsite/lingsite.txt"}},
      {"a help text beside an installed program comes first",
       r + "opt/bin/",
       xdg,
       {"/home/u/", "/cfg/lingsite/", "/st/lingsite/", r + "opt/bin/lingsite.txt"}},
  };
  for (const Case& c : cases) {
    const AppDirs d = FindAppDirs(c.program, From(c.env));
    EXPECT_EQ(d.home, c.expected.home) << c.what;
    EXPECT_EQ(d.settings, c.expected.settings) << c.what;
    EXPECT_EQ(d.state, c.expected.state) << c.what;
    EXPECT_EQ(d.help, c.expected.help) << c.what;
  }
  EXPECT_FALSE(t.Exists("portable/lingsite.ini"));  // finding creates nothing
}

TEST(AppDirs, AFolderTheUserCannotWriteSendsTheFilesToTheXdgFolders) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  test::TempTree t;
  t.MakeDir("ro");
  // Without the write bit no file can be created in the folder, though it can still be listed and
  // entered.
  fs::permissions(t.Path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const AppDirs d = FindAppDirs(t.Root() + "ro/", From({{"HOME", "/home/u"}}));
  EXPECT_EQ(d.settings, "/home/u/.config/lingsite/");
  EXPECT_EQ(d.state, "/home/u/.local/state/lingsite/");
  EXPECT_EQ(d.help, t.Root() + "ro/lingsite.txt");  // named in the error box
}

TEST(AppDirs, WithoutHomeTheUserDatabaseNamesTheHomeFolder) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  // The name is copied before FindAppDirs runs, since a further getpwuid call may overwrite the
  // storage pw points to.
  std::string home = pw->pw_dir;
  // A home of "/root" becomes "/root/", while "/" stays as it is.
  if (home.back() != '/') home += '/';
  EXPECT_EQ(FindAppDirs("/no/such/bin/", From({})).home, home);
}

}  // namespace
}  // namespace ls
