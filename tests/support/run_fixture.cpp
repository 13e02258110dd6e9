#include "support/run_fixture.h"

namespace ls::test {

RunFixture::RunFixture() {
  tree.Write("src/start.htm", "");
  tree.Write("seq.seq", "");
  tree.MakeDir("prog");
  st.Dirs.state = tree.Root() + "prog/";
  win.SetEditText(Edit::Source, tree.Root() + "src");
  win.SetEditText(Edit::Dest, tree.Root() + "dst");
  win.SetEditText(Edit::StartPage, tree.Root() + "src/start.htm");
  win.SetEditText(Edit::Seq, tree.Root() + "seq.seq");
}

std::vector<std::string> RunFixture::Log() const {
  std::vector<std::string> out;
  for (const Bytes& l : win.LogLines()) out.push_back(U(l));
  return out;
}

}  // namespace ls::test
