/*
 * Gives a test its own folder under the system's temporary one, takes it away with the object, and
 * converts between UTF-8 and Windows-1251 for texts and paths.
 */
#include "support/temp_tree.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

#include "platform/cp1251.h"

namespace ls::test {

TempTree::TempTree() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lingsite-test-XXXXXX").string();
  // mkdtemp replaces the X's in tmpl itself, so the final name is read from there.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
}

TempTree::~TempTree() {
  // The error-code forms are used because an exception leaving a destructor would end the test
  // program. Links are passed over because permissions would change their target, which may lie
  // outside the tree.
  std::error_code ec;
  // Make read-only leftovers removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_symlink())
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

Bytes TempTree::Root() const { return *cp1251::FromUtf8(root_.string() + "/"); }

void TempTree::Write(const std::string& rel, BytesView content) const {
  const auto p = root_ / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
}

void TempTree::MakeDir(const std::string& rel) const {
  std::filesystem::create_directories(root_ / rel);
}

bool TempTree::Exists(const std::string& rel) const {
  std::error_code ec;
  // Looks at the link itself, so a link with a missing target counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(root_ / rel, ec));
}

Bytes TempTree::Read(const std::string& rel) const {
  std::ifstream in(root_ / rel, std::ios::binary);
  // Throws, so that a missing file is not taken for an empty one.
  if (!in) throw std::runtime_error("cannot read " + rel);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes W(std::string_view utf8) {
  auto b = cp1251::FromUtf8(utf8);
  if (!b) throw std::runtime_error("not Windows-1251: " + std::string(utf8));
  return *b;
}

std::string U(BytesView cp1251) { return cp1251::ToUtf8(cp1251); }

}  // namespace ls::test
