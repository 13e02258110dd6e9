/*
 * Asks the user for a file to open or save, or takes a queued answer in place of the dialog. Open
 * and Save both go through Run, which looks at the queue first and otherwise builds a
 * SettlingDialog from the request. In both cases the request's settle function, if set, has the
 * last word on the name. The queue and the history are shared by the whole process.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>
#include <deque>

namespace ls::ui {
namespace {

// A queued answer; kept as a flag and a string because GCC 12 warns
// wrongly about a moved std::optional<QString>.
struct Queued {
  bool chosen;
  QString path;
};
struct Hook {
  std::deque<Queued> queued;
  std::vector<FileDialogSpec> history;
};
Hook& TheHook() {
  static Hook hook;
  return hook;
}

// A dialog that lets the request settle the chosen name before its own
// checks (an open dialog's "file not found") see it.
class SettlingDialog : public QFileDialog {
 public:
  SettlingDialog(QWidget* parent, const FileDialogSpec& request)
      : QFileDialog(parent, request.title, request.directory, FileDialog::QtFilter(request.filter)),
        settle_(request.settle) {}

  // Returning without calling the base class keeps the dialog open, which is how a refused name
  // lets the user choose again. A changed name is selected first, because QFileDialog::accept
  // reads the selection anew for its own checks.
  void accept() override {
    const QStringList files = selectedFiles();
    if (settle_ && !files.isEmpty()) {
      const std::optional<QString> file = settle_(this, files.first());
      if (!file) return;
      if (*file != files.first()) selectFile(*file);
    }
    QFileDialog::accept();
  }

 private:
  std::function<std::optional<QString>(QWidget*, const QString&)> settle_;
};

std::optional<QString> Run(QWidget* parent, const FileDialogSpec& request, bool save) {
  Hook& h = TheHook();
  if (!h.queued.empty()) {
    // Only requests answered from the queue are recorded; a dialog really shown leaves no trace in
    // the history.
    h.history.push_back(request);
    // Copied, since pop_front destroys the element.
    const Queued a = h.queued.front();
    h.queued.pop_front();
    if (!a.chosen) return std::nullopt;
    // A refused name leaves the dialog open; the user then cancels it.
    return request.settle ? request.settle(parent, a.path) : a.path;
  }
  SettlingDialog dialog(parent, request);
  // Qt's own dialog is needed so that accept() above runs before the checks on the name.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // must_exist counts only for opening; saving accepts a new name.
  dialog.setFileMode(save || !request.must_exist ? QFileDialog::AnyFile
                                                 : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(request.default_suffix);
  if (!request.confirm_overwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // An initial name such as "*.htm" is a pattern, not a file to select.
  if (!request.initial_name.isEmpty() && !request.initial_name.startsWith('*'))
    dialog.selectFile(request.initial_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace

std::optional<QString> FileDialog::Open(QWidget* parent, const FileDialogSpec& request) {
  return Run(parent, request, false);
}

std::optional<QString> FileDialog::Save(QWidget* parent, const FileDialogSpec& request) {
  return Run(parent, request, true);
}

QString FileDialog::QtFilter(const QString& pairs) {
  const QStringList parts = pairs.split('|');
  QStringList out;
  // Parts are taken in twos, and a last one without a partner is dropped. "Pages|*.htm;*.html"
  // becomes "Pages (*.htm *.html)", as Qt separates patterns with blanks.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << QString("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
  return out.join(";;");
}

void FileDialog::QueueAnswer(std::optional<QString> chosen) {
  // A cancel is stored as chosen = false with an empty path.
  TheHook().queued.push_back({chosen.has_value(), chosen.value_or(QString())});
}

const std::vector<FileDialogSpec>& FileDialog::History() { return TheHook().history; }

void FileDialog::ResetForTests() { TheHook() = Hook{}; }

}  // namespace ls::ui
