#pragma once
// Stage 2: the variant pages of every hypertext page of the source tree.
#include "run/engine/markup_engine.h"
#include "run/engine/markup_matcher.h"
#include "run/passes/walk.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

class ReplaceWorkers;

struct ReplacePassState {
  MarkupMatcher matcher;              // the markup table, compiled once per pass
  PageScans scans;                    // web names: the link scanners, kept from page to page
  ReplaceWorkers* workers = nullptr;  // pages run on other threads, when given
};

// Hands one hypertext page to the markup engine with its three target
// paths and appends its translation variant's path to TransList; passes
// over folders, "." and ".." and other files. Without web names the targets
// are lower case and TransList gets the path as walked; with web names both
// are the on-disk name with the suffix, and the copy and the variants this
// run wrote go to WrittenPages with the links found while the engine read
// and wrote them.
void ReplacePass(RunState& st, const RunRequest& req, ProgressView& view, ReplacePassState& pass,
                 const WalkEntry& e);

// Walks SourceDir with ReplacePass, on req.Workers threads; fills
// TransList and TargetDone.
void RunReplaceStage(RunState& st, const RunRequest& req, ProgressView& view);

}  // namespace ls
