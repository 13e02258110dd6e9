/*
 * Copies the settings into a run's request, passing each folder both as normalised and as typed,
 * so the run can still tell apart names differing only in case.
 */
#include "settings/settings.h"

#include "platform/text_lines.h"

namespace ls {

RunRequest MakeRequest(const Settings& s) {
  RunRequest req;
  req.SourceDir = s.Source.dir;
  req.SourceTyped = s.Source.typed;
  req.DestDir = s.Dest.dir;
  req.DestTyped = s.Dest.typed;
  req.StartPage = s.StartPage;
  req.Extensions = SplitLines(s.Extensions);
  req.Variants = s.Variants;
  req.AddT = s.AddT;
  req.AddK = s.AddK;
  req.AddM = s.AddM;
  req.Rows = s.Rows;
  req.WebNames = s.WebNames;
  req.SeqName = s.SeqName;
  req.Priority = s.Priority;
  // Settings holds no thread count; a caller wanting more threads must change the request.
  req.Workers = 1;
  return req;
}

}  // namespace ls
