#include "platform/app_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/cp1251.h"
#include "platform/fs.h"

namespace ls {
namespace {

constexpr char kName[] = "lingsite";
constexpr char kHelpFile[] = "lingsite.txt";

std::string WithSep(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool IsFolder(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder above a folder that ends in '/': "/usr/bin/" gives "/usr/".
std::string Parent(const std::string& folder) {
  const auto k = folder.rfind('/', folder.size() >= 2 ? folder.size() - 2 : 0);
  return k == std::string::npos ? std::string("/") : folder.substr(0, k + 1);
}

std::string HomeFolder(const EnvLookup& env) {
  if (auto home = env("HOME"); home && !home->empty()) return WithSep(*home);
  // Services and some login paths run without HOME.
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir)
    return WithSep(found->pw_dir);
  return "/";
}

// $var when it holds an absolute path (relative ones are invalid and
// ignored), else the home folder followed by fallback.
std::string BaseFolder(const EnvLookup& env, const char* var, const std::string& home,
                       const char* fallback) {
  if (auto v = env(var); v && !v->empty() && v->front() == '/') return WithSep(*v);
  return home + fallback;
}

}  // namespace

std::optional<std::string> ProcessEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

AppDirs FindAppDirs(const Bytes& program_dir, const EnvLookup& env) {
  const std::string program = WithSep(cp1251::ToUtf8(program_dir));
  const std::string home = HomeFolder(env);
  const std::string data = Parent(program) + "share/" + kName + "/";
  const bool installed = IsFolder(data);

  AppDirs dirs;
  dirs.home = FromNativeLossy(home);
  const std::string beside = program + kHelpFile;
  dirs.help = FromNativeLossy(IsFile(beside) || !installed ? beside : data + kHelpFile);
  // A root-owned installation is writable for root, but its folders belong
  // to the package manager: an installed program never writes beside itself.
  if (!installed && ::access(program.c_str(), W_OK) == 0) {
    dirs.settings = dirs.state = FromNativeLossy(program);
    return dirs;
  }
  dirs.settings =
      FromNativeLossy(BaseFolder(env, "XDG_CONFIG_HOME", home, ".config/") + kName + "/");
  dirs.state =
      FromNativeLossy(BaseFolder(env, "XDG_STATE_HOME", home, ".local/state/") + kName + "/");
  return dirs;
}

}  // namespace ls
