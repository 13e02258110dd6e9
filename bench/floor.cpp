// The least a run must do, to measure lingsite-batch against: copy every
// file of the tree with copy_file_range, and read every page once and write
// it to its three variant files. Folders get upper-case names and files
// lower-case ones, as a run gives them, so the two trees can be compared.
// Names are taken as ASCII: the benchmark sites have no others.
//
//   floor SRC DST [--ext htm,html]     write DST (it must not exist)
//   floor --compare FLOOR_DST RUN_DST  check that the floor wrote what the run did
//
// The comparison passes when both trees hold the same files (the run lists
// in the run's root aside) of the same sizes, every file byte for byte
// but the KOI8-R variants, which the floor writes with the page's own letters.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Block size in bytes (1,048,576), used both for reading a page and for comparing two files.
constexpr size_t kBuffer = 1 << 20;
// The suffix goes between stem and extension, so index.htm yields index_t.htm, index_k.htm and
// index_m.htm. IsKoi8rVariant tests for the same "_k", so change the two together.
const char* const kSuffixes[3] = {"_t", "_k", "_m"};

// Prints errno as it stands, so call it straight after the failing call.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// The cast to unsigned char is needed because toupper and tolower are undefined for negative char
// values.
std::string Cased(std::string s, int (*to)(int)) {
  for (char& c : s) c = static_cast<char>(to(static_cast<unsigned char>(c)));
  return s;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A return of 0
// counts as failure, which rules out an endless loop.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

class Floor {
 public:
  explicit Floor(std::set<std::string> extensions)
      : extensions_(std::move(extensions)), buf_(new char[kBuffer]) {}

  // Takes over src_dir, which closedir closes at the end; dst_dir stays the caller's to close. The
  // text in shown serves only for error messages, since files are opened relative to the two
  // descriptors.
  void Tree(int src_dir, int dst_dir, const std::string& shown) {
    DIR* d = ::fdopendir(src_dir);
    if (!d) Die(shown);
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (e->d_type == DT_DIR) {
        const std::string to = Cased(name, ::toupper);
        // Source folders that differ only in case, such as Img and IMG, get one name here, and the
        // second ends the program.
        if (::mkdirat(dst_dir, to.c_str(), 0777) != 0) Die(shown + to);
        const int in = ::openat(src_dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int out = ::openat(dst_dir, to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (in < 0 || out < 0) Die(shown + name);
        Tree(in, out, shown + name + "/");  // closes in
        ::close(out);
      } else {
        File(src_dir, dst_dir, name, shown);
      }
    }
    ::closedir(d);
  }

 private:
  void File(int src_dir, int dst_dir, const std::string& name, const std::string& shown) {
    const std::string to = Cased(name, ::tolower);
    const int in = ::openat(src_dir, name.c_str(), O_RDONLY | O_CLOEXEC);
    // O_EXCL makes a name clash after lower-casing an error instead of overwriting the earlier
    // file.
    const int out = ::openat(dst_dir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (in < 0 || out < 0) Die(shown + name);
    // With null offsets each call moves both descriptors' own positions, so repeating it continues
    // the copy. 0 means end of file, and an interrupted call is tried again.
    for (ssize_t n; (n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0)) != 0;)
      if (n < 0 && errno != EINTR) Die(shown + name);
    ::close(out);
    const size_t dot = to.rfind('.');
    if (dot != std::string::npos && extensions_.count(to.substr(dot + 1))) {
      // The copy left the position at the end of the file; without the rewind Variants would read
      // nothing.
      if (::lseek(in, 0, SEEK_SET) != 0) Die(shown + name);
      Variants(in, dst_dir, to.substr(0, dot), to.substr(dot), shown + name);
    }
    ::close(in);
  }

  void Variants(int in, int dst_dir, const std::string& stem, const std::string& ext,
                const std::string& shown) {
    int out[3];
    for (int v = 0; v < 3; ++v) {
      const std::string to = stem + kSuffixes[v] + ext;
      out[v] = ::openat(dst_dir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (out[v] < 0) Die(shown);
    }
    // Each block goes to all three files before the next is read, so the page is read just once.
    for (ssize_t n; (n = ::read(in, buf_.get(), kBuffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Die(shown);
      for (const int fd : out)
        if (!WriteAll(fd, buf_.get(), static_cast<size_t>(n))) Die(shown);
    }
    for (const int fd : out) ::close(fd);
  }

  // Lower case and without the dot, to match what File cuts from the lower-cased name.
  std::set<std::string> extensions_;
  std::unique_ptr<char[]> buf_;
};

// Every regular file below root, by path relative to it.
void Files(const std::string& root, const std::string& rel, std::map<std::string, off_t>& out) {
  // root must end in a slash, and rel must be empty or end in one, because the paths are simply
  // joined.
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir((root + rel).c_str()), ::closedir);
  if (!d) Die(root + rel);
  while (const dirent* e = ::readdir(d.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat does not follow symbolic links, so a link to a folder is listed as an entry and not
    // entered.
    if (::lstat((root + rel + name).c_str(), &st) != 0) Die(root + rel + name);
    if (S_ISDIR(st.st_mode)) Files(root, rel + name + "/", out);
    else out[rel + name] = st.st_size;
  }
}

bool SameBytes(const std::string& a, const std::string& b) {
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC),
            fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  if (fa < 0 || fb < 0) Die(a);
  static std::vector<char> x(kBuffer), y(kBuffer);
  bool same = true;
  for (;;) {
    const ssize_t n = ::read(fa, x.data(), x.size()), m = ::read(fb, y.data(), y.size());
    if (n < 0 || m < 0) Die(a);
    // Unequal counts settle the matter before memcmp, so it never looks past the bytes read from
    // either file.
    if (n != m || std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) != 0) same = false;
    if (!same || n == 0) break;
  }
  ::close(fa);
  ::close(fb);
  return same;
}

bool IsKoi8rVariant(const std::string& path) {
  const size_t dot = path.rfind('.'), slash = path.rfind('/');
  // The position test keeps both suffix characters inside the file name. For A/x_k.htm the slash
  // is at 1 and the dot at 5, so the two characters from 3 are compared.
  return dot != std::string::npos && dot >= 2 && (slash == std::string::npos || dot > slash + 2) &&
         path.compare(dot - 2, 2, "_k") == 0;
}

int Compare(const std::string& floor_dst, const std::string& run_dst) {
  std::map<std::string, off_t> floor, run;
  Files(floor_dst + "/", "", floor);
  Files(run_dst + "/", "", run);
  for (const char* list : {"replace.txt", "hyper.txt", "markups.txt", "LogFile.txt", "trans.txt"})
    run.erase(list);
  size_t identical = 0, koi8r = 0, wrong = 0;
  for (const auto& [path, size] : run) {
    const auto it = floor.find(path);
    // Sizes are compared first, so contents are read only for pairs of equal length.
    if (it == floor.end() || it->second != size) {
      std::fprintf(stderr, "floor: %s: %s\n", path.c_str(),
                   it == floor.end() ? "not written" : "another size");
      ++wrong;
    } else if (SameBytes(floor_dst + "/" + path, run_dst + "/" + path)) {
      ++identical;
    } else if (IsKoi8rVariant(path)) {
      // Differing letters are expected here, so these are counted apart and don't fail the
      // comparison.
      ++koi8r;
    } else {
      std::fprintf(stderr, "floor: %s: other bytes\n", path.c_str());
      ++wrong;
    }
  }
  // The first loop saw only the run's paths; this one finds files that the floor alone has.
  for (const auto& [path, size] : floor)
    if (!run.count(path)) {
      std::fprintf(stderr, "floor: %s: the run did not write it\n", path.c_str());
      ++wrong;
    }
  std::printf(
      "floor and run: %zu files identical, %zu KOI8-R variants of the same size, %zu wrong\n",
      identical, koi8r, wrong);
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--compare") return Compare(args[1], args[2]);
  std::set<std::string> extensions = {"htm"};
  if (args.size() == 4 && args[2] == "--ext") {
    extensions.clear();
    // The added comma ends the last entry too: "htm,html," gives htm at k = 3, then html at k = 4,
    // and then the list is empty. Empty entries are skipped.
    std::string list = Cased(args[3], ::tolower) + ",";
    for (size_t k; (k = list.find(',')) != std::string::npos; list.erase(0, k + 1))
      if (k > 0) extensions.insert(list.substr(0, k));
  } else if (args.size() != 2) {
    std::fputs("usage: floor SRC DST [--ext htm,html] | floor --compare FLOOR_DST RUN_DST\n",
               stderr);
    return 2;
  }
  // Fails if the folder exists, so the exclusive creates below start from an empty tree.
  if (::mkdir(args[1].c_str(), 0777) != 0) Die(args[1]);
  const int in = ::open(args[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int out = ::open(args[1].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (in < 0 || out < 0) Die(args[0]);
  // Tree closes in, so only out is closed here.
  Floor(std::move(extensions)).Tree(in, out, args[0] + "/");
  ::close(out);
  return 0;
}
