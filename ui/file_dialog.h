#pragma once
// File open and save dialogs. Tests queue the next chosen file (or a
// cancel) instead of clicking.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace ls::ui {

struct FileDialogSpec {
  QString title;
  QString default_suffix;   // without the dot
  QString initial_name;     // e.g. "*.htm"
  QString filter;           // "Description|pattern|Description|pattern"
  QString directory;        // initial folder; empty: the current folder
  bool must_exist = false;  // only an existing file in an existing folder
  bool confirm_overwrite = true;
  // Turns the chosen name into the file to take before the dialog closes
  // (over: the dialog); nothing refuses it and keeps the dialog open.
  std::function<std::optional<QString>(QWidget* over, const QString& chosen)> settle;
};

class FileDialog {
 public:
  static std::optional<QString> Open(QWidget* parent, const FileDialogSpec& request);
  static std::optional<QString> Save(QWidget* parent, const FileDialogSpec& request);

  // "A|*.a|B|*.b" -> "A (*.a);;B (*.b)"
  static QString QtFilter(const QString& pairs);

  // Test hook: a queued answer is returned instead of showing a dialog; the
  // request it would have been shown with is recorded.
  static void QueueAnswer(std::optional<QString> chosen);
  static const std::vector<FileDialogSpec>& History();
  static void ResetForTests();
};

}  // namespace ls::ui
