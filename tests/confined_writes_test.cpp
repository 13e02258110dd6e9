// Writes below a folder the program writes into: through no symbolic link,
// never out of it, never guessing between names that differ only in case.
// Each case runs with openat2 and with the component-by-component form.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/fs.h"
#include "support/temp_tree.h"

namespace ls {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// dst/ is where the writes go; outside/ must never change.
struct Case {
  const char* name;
  // Runs after dst/ and outside/victim have been made, and adds the obstacle that the case is
  // about.
  std::function<void(const TempTree&)> setup;
  // What the write does, given the file system and the destination folder.
  std::function<WriteResult(FileSystem&, const TempTree&, const Bytes& dst)> write;
  // The errno value expected in the result, or 0 when the write must succeed.
  int error;
  Refusal refusal;
  const char* where;  // below the tree's root, or "" for none
};

// The second argument of f.Create is the folder that the write must not leave. The content differs
// from the victim's "keep", so writing through a link would show.
WriteResult Create(FileSystem& f, const Bytes& dst, const std::string& rel) {
  WriteResult r = f.Create(dst + rel, dst);
  if (r.file) r.file.WriteAll("new");
  return r;
}

// Opens an existing file to write it in place, as the link pass does.
WriteResult Update(FileSystem& f, const Bytes& dst, const std::string& rel) {
  WriteResult r = f.OpenForUpdate(dst + rel, dst);
  if (r.file) r.file.WriteAt(0, "new");
  return r;
}

// Binding creates the socket's entry on disk, and the entry remains after the descriptor is
// closed. The path must be shorter than sun_path, whose zeroed rest then ends the string.
void MakeSocket(const fs::path& p) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = p.string();
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::copy(path.begin(), path.end(), addr.sun_path);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(s);
}

TEST(ConfinedWrites, NoLinkIsFollowedAndNoNameGuessed) {
  const Case cases[] = {
      {"a link where the file goes is replaced, its target kept",
       [](const TempTree& t) {
         // Create treats a link at the final name as an entry to replace, so the write succeeds
         // and the victim keeps its text.
         fs::create_symlink(t.Path() / "outside/victim", t.Path() / "dst/a.htm");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Create(f, d, "a.htm"); }, 0,
       Refusal::kNone, ""},
      {"a link where a folder is needed is refused",
       [](const TempTree& t) {
         // The request says SUB while the link on disk is called sub: the name is matched ignoring
         // case, and the refusal reports it as requested.
         fs::create_directory_symlink(t.Path() / "outside", t.Path() / "dst/sub");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Create(f, d, "SUB/new.htm"); },
       ELOOP, Refusal::kLinkInPath, "dst/SUB"},
      {"a link deeper down is found by name",
       [](const TempTree& t) {
         // Folders a and b are real and only c is a link, so the reported place must stop at c and
         // not name the file behind it.
         t.MakeDir("dst/a/b");
         fs::create_directory_symlink(t.Path() / "outside", t.Path() / "dst/a/b/c");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Create(f, d, "a/b/c/victim"); },
       ELOOP, Refusal::kLinkInPath, "dst/a/b/c"},
      {"folders are not made through a link",
       [](const TempTree& t) {
         fs::create_directory_symlink(t.Path() / "outside", t.Path() / "dst/sub");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) {
         return f.CreateFolders(d + "SUB/NEW/", d);
       },
       ELOOP, Refusal::kLinkInPath, "dst/SUB"},
      {"a file name several entries match only ignoring case",
       [](const TempTree& t) {
         // Neither entry is spelled page.htm, and both match when case is ignored. Picking one
         // could overwrite the wrong file, so the write is refused.
         t.Write("dst/Page.htm", "1");
         t.Write("dst/PAGE.htm", "2");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Create(f, d, "page.htm"); },
       EEXIST, Refusal::kAmbiguous, "dst/page.htm"},
      {"a folder name several entries match only ignoring case",
       [](const TempTree& t) {
         // The same rule for folders: docs fits both entries equally, and a third folder must not
         // be made beside them.
         t.MakeDir("dst/Docs");
         t.MakeDir("dst/DOCS");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) {
         return f.CreateFolders(d + "docs/", d);
       },
       EEXIST, Refusal::kAmbiguous, "dst/docs"},
      {"the exact name decides between case twins",
       [](const TempTree& t) {
         // Here one of the two is spelled exactly as requested, so there is nothing to guess.
         t.Write("dst/Page.htm", "1");
         t.Write("dst/page.htm", "2");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Create(f, d, "page.htm"); }, 0,
       Refusal::kNone, ""},
      {"a socket where the file goes",
       [](const TempTree& t) { MakeSocket(t.Path() / "dst/s.htm"); },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Create(f, d, "s.htm"); }, EINVAL,
       Refusal::kNotRegular, ""},
      {"the file being read, by a hard link",
       [](const TempTree& t) {
         // Both names lead to one file, so its identity has to be compared; the paths alone would
         // not show that the output is the input.
         t.Write("outside/victim", "keep");
         fs::create_hard_link(t.Path() / "outside/victim", t.Path() / "dst/same.htm");
       },
       [](FileSystem& f, const TempTree& t, const Bytes& d) {
         struct stat st;
         ::stat((t.Path() / "outside/victim").c_str(), &st);
         // The identity of the file being read is handed to Create, which refuses with EBUSY when
         // the entry at the target name is that same file.
         const FileId reading = FileId::Of(st);
         return f.Create(d + "same.htm", d, &reading);
       },
       EBUSY, Refusal::kSameFile, ""},
      {"a read-only file, as on Windows",
       [](const TempTree& t) {
         // Replacing an entry needs write permission on its folder, not on the file, so on POSIX
         // the refusal takes a check of the file's own mode.
         t.Write("dst/ro.htm", "keep");
         fs::permissions(t.Path() / "dst/ro.htm", fs::perms::owner_read);
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Create(f, d, "ro.htm"); },
       EACCES, Refusal::kNone, ""},
      {"written in place: a file of the run's",
       [](const TempTree& t) { t.Write("dst/p.htm", "old!"); },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Update(f, d, "p.htm"); }, 0,
       Refusal::kNone, ""},
      {"written in place: a link at the name is refused, not replaced",
       [](const TempTree& t) {
         // The same setup as the first case with the opposite result: writing in place needs the
         // existing content, so a link there cannot simply be replaced.
         fs::create_symlink(t.Path() / "outside/victim", t.Path() / "dst/a.htm");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Update(f, d, "a.htm"); }, ELOOP,
       Refusal::kLinkInPath, "dst/a.htm"},
      {"written in place: a link on the way",
       [](const TempTree& t) {
         fs::create_directory_symlink(t.Path() / "outside", t.Path() / "dst/sub");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Update(f, d, "sub/victim"); },
       ELOOP, Refusal::kLinkInPath, "dst/sub"},
      {"written in place: a file with other names",
       [](const TempTree& t) {
         // The file is regular and lies below dst/, yet writing into it would change
         // outside/victim too. More than one name is therefore refused with EMLINK.
         fs::create_hard_link(t.Path() / "outside/victim", t.Path() / "dst/h.htm");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) { return Update(f, d, "h.htm"); }, EMLINK,
       Refusal::kNone, ""},
      {"read again: a link at the name",
       [](const TempTree& t) {
         fs::create_symlink(t.Path() / "outside/victim", t.Path() / "dst/a.htm");
       },
       [](FileSystem& f, const TempTree&, const Bytes& d) {
         // Reading returns another result type; its error and refusal are copied over so that the
         // case fits the table. The place is not copied, hence the empty expectation.
         ReadableFile r = f.OpenReadableBelow(d + "a.htm", d);
         WriteResult w;
         w.error = r.error;
         w.refusal = r.refusal;
         return w;
       },
       ELOOP, Refusal::kLinkInPath, ""},
      {"a path outside the folder", [](const TempTree&) {},
       [](FileSystem& f, const TempTree& t, const Bytes& d) {
         // The target exists and could be opened, but it does not lie below the folder given as
         // the limit.
         return f.Create(t.Root() + "outside/victim", d);
       },
       EXDEV, Refusal::kNone, ""},
  };
  // Both ways of resolving a path must give identical results, so each case is run twice, each
  // time in a fresh tree.
  for (const bool openat2 : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(openat2 ? "openat2: " : "O_NOFOLLOW: ") + c.name);
      TempTree t;
      t.MakeDir("dst");
      t.Write("outside/victim", "keep");
      c.setup(t);
      FileSystem f(openat2);
      const WriteResult r = c.write(f, t, t.Root() + "dst/");
      EXPECT_EQ(r.error, c.error);
      EXPECT_EQ(r.refusal, c.refusal);
      // An empty expectation is checked too: a result must not name a place when the case expects
      // none.
      EXPECT_EQ(r.where, *c.where ? t.Root() + c.where : Bytes());
      EXPECT_EQ(t.Read("outside/victim"), "keep");
      // These are the entries that the cases with a linked folder would leave in outside/ if the
      // link were followed.
      EXPECT_FALSE(t.Exists("outside/new.htm"));
      EXPECT_FALSE(t.Exists("outside/NEW"));
    }
  }
}

// A symbolic link, or a file with another name elsewhere (a hard link),
// where the file goes: the name gets a file of its own.
TEST(ConfinedWrites, ALinkWhereTheFileGoesBecomesTheFile) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    TempTree t;
    t.Write("outside/victim", "keep");
    t.MakeDir("dst");
    // Writing into a hard link would reach the victim just as writing through a symbolic one
    // would, though nothing in the path reveals it.
    if (hard) fs::create_hard_link(t.Path() / "outside/victim", t.Path() / "dst/a.htm");
    else fs::create_symlink(t.Path() / "outside/victim", t.Path() / "dst/a.htm");
    FileSystem f;
    // The request is in upper case and the entry in lower case. The existing name is found
    // ignoring case and kept, which is why the checks look for a.htm.
    f.WriteFile(t.Root() + "dst/A.HTM", "new", t.Root() + "dst/");
    EXPECT_FALSE(fs::is_symlink(t.Path() / "dst/a.htm"));
    EXPECT_EQ(t.Read("dst/a.htm"), "new");
    EXPECT_EQ(t.Read("outside/victim"), "keep");
  }
}

// In a folder it made itself the program trusts its own listing and looks
// no more; what another program puts there meanwhile is still met safely:
// a link is replaced, a file is emptied and written, never a second one made.
TEST(ConfinedWrites, AFolderTheProgramMadeIsTrustedYetNeverWrittenThrough) {
  for (const bool openat2 : {true, false}) {
    SCOPED_TRACE(openat2 ? "openat2" : "O_NOFOLLOW");
    TempTree t;
    t.Write("outside/victim", "keep");
    t.MakeDir("dst");
    FileSystem f(openat2);
    const Bytes d = t.Root() + "dst/";
    // The folders must be made through f itself, because that is what makes it rely on its own
    // record of their content.
    ASSERT_TRUE(f.CreateFolders(d + "NEW/SUB/", d));
    f.WriteFile(d + "new/sub/own.htm", "own", d);
    // These two entries are made behind the back of f, so its record of the folder does not
    // contain them.
    fs::create_symlink(t.Path() / "outside/victim", t.Path() / "dst/NEW/SUB/link.htm");
    t.Write("dst/NEW/SUB/other.htm", "theirs");
    // The first write meets the unknown link, the second the unknown file, and the third a file
    // that f wrote itself.
    f.WriteFile(d + "new/sub/link.htm", "new", d);
    f.WriteFile(d + "new/sub/other.htm", "ours", d);
    f.WriteFile(d + "new/sub/own.htm", "again", d);
    EXPECT_FALSE(fs::is_symlink(t.Path() / "dst/NEW/SUB/link.htm"));
    EXPECT_EQ(t.Read("dst/NEW/SUB/link.htm"), "new");
    EXPECT_EQ(t.Read("dst/NEW/SUB/other.htm"), "ours");
    EXPECT_EQ(t.Read("dst/NEW/SUB/own.htm"), "again");
    // The entries are own.htm, link.htm and other.htm. A fourth would mean that a write had made a
    // second file instead of using the one present.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path() / "dst/NEW/SUB"), {}), 3);
    EXPECT_EQ(t.Read("outside/victim"), "keep");
  }
}

TEST(ConfinedWrites, DeletionsTakeLinksAsLinksAndNeverGoThroughOne) {
  for (const bool openat2 : {true, false}) {
    SCOPED_TRACE(openat2 ? "openat2" : "O_NOFOLLOW");
    TempTree t;
    t.Write("outside/victim", "keep");
    t.Write("dst/sub/own.txt", "own");
    // A real folder sub and a link SUB now stand side by side, so matching without regard to case
    // could confuse them.
    fs::create_directory_symlink(t.Path() / "outside", t.Path() / "dst/SUB");
    FileSystem f(openat2);
    const Bytes d = t.Root() + "dst/";
    // Exact on-disk names, as the clean-up gives them, and never by way of
    // the link beside the folder of the same name.
    EXPECT_FALSE(f.DeleteFile(d + "SUB/victim", d));
    EXPECT_TRUE(f.DeleteFile(d + "sub/own.txt", d));
    // Removing SUB takes away the link itself; the folder behind it is not empty and must stay.
    EXPECT_TRUE(f.RemoveDirectory(d + "SUB", d));
    // This works because own.txt was deleted above: sub has to be empty by now.
    EXPECT_TRUE(f.RemoveDirectory(d + "sub", d));
    EXPECT_TRUE(fs::is_empty(t.Path() / "dst"));
    EXPECT_EQ(t.Read("outside/victim"), "keep");
  }
}

// Many writes go to one folder, whose way there is looked up once; a change
// the program makes on that way is seen by the next write.
TEST(ConfinedWrites, AFolderMadeAgainInOtherLetterCaseIsWrittenInto) {
  TempTree t;
  t.MakeDir("dst");
  FileSystem f;
  const Bytes d = t.Root() + "dst/";
  ASSERT_TRUE(f.CreateFolders(d + "Sub/", d));
  // This write finds Sub under the spelling SUB, so f now has a looked-up way to the folder.
  f.WriteFile(d + "SUB/a.htm", "a", d);
  EXPECT_TRUE(f.DeleteFile(d + "SUB/a.htm", d));
  EXPECT_TRUE(f.RemoveDirectory(d + "SUB", d));
  // The new folder is really called SUB. If f still used the way to the removed Sub, the next
  // write would miss it.
  ASSERT_TRUE(f.CreateFolders(d + "SUB/", d));
  f.WriteFile(d + "SUB/b.htm", "b", d);
  EXPECT_EQ(t.Read("dst/SUB/b.htm"), "b");
  EXPECT_FALSE(fs::exists(t.Path() / "dst/Sub"));
}

TEST(ConfinedWrites, ReplaceFileReplacesALinkAtTheName) {
  TempTree t;
  t.Write("victim", "keep");
  // The link stands at the name to be written, and its target lies in the same folder, so both can
  // be checked afterwards.
  fs::create_symlink(t.Path() / "victim", t.Path() / "list.txt");
  FileSystem f;
  // No limiting folder is given here. The name itself gets the new file, and the link that stood
  // there disappears without its target being touched.
  f.ReplaceFile(t.Root() + "list.txt", "a\r\n");
  EXPECT_FALSE(fs::is_symlink(t.Path() / "list.txt"));
  EXPECT_EQ(t.Read("list.txt"), "a\r\n");
  EXPECT_EQ(t.Read("victim"), "keep");
}

}  // namespace
}  // namespace ls
