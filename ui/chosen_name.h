#pragma once
// A file name picked or typed in a file dialog, taken as the rest of the
// program takes names: in any letter case, but never a guess between files
// whose names differ only in case.
#include <QString>
#include <QWidget>
#include <optional>

#include "state/run_state.h"

namespace ls::ui {

// The on-disk path of the file that `chosen` names ignoring letter case, or
// `chosen` itself when no file has that name yet. Nothing, after a warning
// shown over `over`, when several files match it only ignoring case.
std::optional<QString> SettleChosenName(RunState& st, QWidget* over, const QString& chosen);

}  // namespace ls::ui
