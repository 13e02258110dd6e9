#pragma once
// The recursive walk every pass goes over a folder tree with.
#include "platform/folder.h"
#include "platform/function_ref.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

// One entry of a walked tree, as its folder's listing gave it. The
// references hold for the visitor's call only.
struct WalkEntry {
  // The walked folder followed by the entry's name in upper case: what the
  // logs show and MapToDest maps ("." and ".." come as themselves).
  const Bytes& path;
  // The walked folder as given followed by the on-disk names: a path that
  // names exactly this entry, whatever its neighbours are called.
  const Bytes& disk_path;
  // Its on-disk name (Windows-1251), kind and attributes, from the listing.
  const DirEntry& entry;
  // The folder it was listed from, held open by the walk: open the entry
  // through it rather than by a path resolved again.
  const Folder& folder;

  BytesView Name() const { return entry.name; }
  EntryKind Kind() const { return entry.kind; }
  // The folder's own "." or "..".
  bool IsDot() const { return entry.native == "." || entry.native == ".."; }
  // A folder or a link to one, by the Windows attribute rule.
  bool CountsAsFolder() const { return attr::IsFolder(entry.attributes); }
};

// Whether an entry of this kind is a file the passes read: a regular file,
// or a link to one.
constexpr bool IsReadable(EntryKind k) {
  return k == EntryKind::kFile || k == EntryKind::kFileLink;
}

using Visitor = FunctionRef<void(const WalkEntry& e)>;

// Entries of one folder whose names differ only in letter case ("A.htm" and
// "a.htm"), which the program's names cannot tell apart.
enum class CaseTwins {
  kFirstOnly,  // the first in listing order is visited, the others passed over
  kEvery,      // every one is visited: a destination being emptied
};

// Calls the visitor for every entry ("." and ".." too), depth first, a
// folder before its contents, in the order Folder::List gives them.
// Leaves every level at its next test once StopFlag is set. Walks into real
// folders only, never into a link. Passes over, with a line and a counted
// failure in `report`'s log when it is given: entries whose names have no
// Windows-1251 form, folders that cannot be read, and case twins after the
// first (kFirstOnly), which also go to st.TwinsPassedOver.
void WalkTree(RunState& st, const Bytes& folder, Visitor visit, ProgressView* report = nullptr,
              CaseTwins twins = CaseTwins::kFirstOnly);

}  // namespace ls
