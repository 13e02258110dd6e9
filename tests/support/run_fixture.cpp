/*
 * Prepares a run on an empty start page in a scratch tree: the constructor writes the files, then
 * points the state and the request at them, and tests change single settings afterwards.
 */
#include "support/run_fixture.h"

#include "state/edit_handlers.h"

namespace ls::test {

RunFixture::RunFixture() {
  tree.Write("src/start.htm", "");
  tree.Write("seq.seq", "");
  tree.MakeDir("prog");
  st.Dirs.state = tree.Root() + "prog/";
  SetSource(tree.Root() + "src");
  // The destination folder is named here but not created.
  SetDest(tree.Root() + "dst");
  req.StartPage = tree.Root() + "src/start.htm";
  req.SeqName = tree.Root() + "seq.seq";
  req.Extensions = {"htm"};
}

void RunFixture::SetSource(BytesView text) {
  const FolderField f = TakeFolder(text);
  req.SourceDir = f.dir;
  req.SourceTyped = f.typed;
}

void RunFixture::SetDest(BytesView text) {
  const FolderField f = TakeFolder(text);
  req.DestDir = f.dir;
  req.DestTyped = f.typed;
}

void RunFixture::SetCell(int col, int row, BytesView text) {
  if (col < 1 || col > 4 || row < 1 || row > kUserRows) return;
  // Cell (2, 3) is stored as Rows[2][1], row first and counted from 0.
  req.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] = text;
}

std::vector<std::string> RunFixture::Log() const {
  std::vector<std::string> out;
  for (const Bytes& l : view.LogLines()) out.push_back(U(l));
  return out;
}

}  // namespace ls::test
