#include "run/passes/copy_pass.h"

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "run/engine/koi8r.h"
#include "run/parallel/copy_pass_workers.h"
#include "run/passes/targets.h"
#include "state/failure_log.h"
#include "state/paths.h"

namespace ls {
namespace {

void AddNameRow(RunState& st, const RunRequest& req, CopyPassState& pass, const Bytes& name) {
  if (!pass.names.insert(cp1251::Upper(name)).second) return;  // the name has its row
  Bytes koi = InsertSuffix(name, req.AddK);
  if (req.WebNames) koi = EncodeKoi8r(koi);
  if (!st.Markup.Add(name, InsertSuffix(name, req.AddT), std::move(koi),
                     InsertSuffix(name, req.AddM), RowKind::FileName))
    ++pass.overflow;
}

// Why an entry that is neither a folder nor a file to read is not copied.
BytesView NotCopied(EntryKind kind) {
  switch (kind) {
    case EntryKind::kFolderLink: return " -> ссылка на каталог, не копируется"_w;
    case EntryKind::kBrokenLink: return " -> ссылка никуда не ведёт, не копируется"_w;
    default: return " -> не обычный файл (канал, сокет или устройство), не копируется"_w;
  }
}

}  // namespace

void CopyPass(RunState& st, const RunRequest& req, ProgressView& view, CopyPassState& pass,
              const WalkEntry& e) {
  if (e.IsDot() || e.Kind() == EntryKind::kFolder) return;  // folders are walked, not copied
  const Bytes& path = e.path;
  if (!IsReadable(e.Kind())) return LogFailure(st, view, Cat(path, NotCopied(e.Kind())));
  // With web names the destination keeps the names as listed.
  const Bytes target = MapToDest(req, req.WebNames ? e.disk_path : path);
  if (!MakeTargetFolder(st, req, view, Bytes(FolderOf(target)))) return;
  view.SetCurrentActionLine(
      Cat("Файл "_w, cp1251::Upper(path), " копируется в файл "_w, cp1251::Upper(target)));
  view.Delay(50);
  // The entry the walk listed, not whatever its upper-cased path would name.
  ReadableFile in = e.folder.OpenRead(e.entry);
  if (in.refusal != Refusal::kNone)  // it changed since it was listed
    return LogFailure(st, view, Cat(path, NotCopied(EntryKind::kSpecial)));
  if (!in) throw PlatformError::CannotOpen(path, in.error);
  const Bytes dst = req.WebNames ? target : cp1251::Lower(target);
  WriteResult out = st.Fs.Create(dst, req.DestDir, &in.id);
  const bool copied = out.refusal == Refusal::kNone;
  if (!copied) {
    LogRefusal(st, view, target, out);
    if (req.WebNames) st.UncopiedPages.insert(dst);  // the link pass leaves it alone
    // Stage 2 still writes the page's variants, unless its folder is refused.
    if (InRefusedFolder(st, target)) return;
  } else if (!out.file) {
    throw PlatformError::CannotCreate(dst, out.error);
  } else if (pass.workers) {
    pass.workers->Copy(std::move(in.file), std::move(out.file), in.size, dst,
                       Cat(path, " -> ", target));
  } else {
    if (!CopyBytes(in.file, out.file) || !out.file.Close())
      throw PlatformError::UnableToWrite(dst, errno);
    view.AppendLog(Cat(path, " -> ", target));
  }
  if (!IsHypertextPath(path, req.Extensions)) return;
  ++st.HtmCount;
  AddNameRow(st, req, pass, Bytes(FileNameOf(target)));
}

void RunCopyStage(RunState& st, const RunRequest& req, ProgressView& view, CopyPassState& pass) {
  if (req.Workers <= 1)
    return WalkTree(
        st, req.SourceDir, [&](const WalkEntry& e) { CopyPass(st, req, view, pass, e); }, &view);
  CopyWorkers workers(view, req.Workers);
  pass.workers = &workers;
  try {
    WalkTree(
        st, req.SourceDir, [&](const WalkEntry& e) { CopyPass(st, req, workers, pass, e); },
        &workers);
  } catch (...) {
    pass.workers = nullptr;
    workers.Finish();  // a copy handed over before this failed first
    throw;
  }
  workers.Finish();
  pass.workers = nullptr;
}

}  // namespace ls
