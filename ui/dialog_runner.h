#pragma once

#include <QDialog>
#include <functional>

/// Runs a dialog whose members are set and says whether it was closed with
/// OK. The program runs it modally; tests drive its widgets instead.
using DialogRunner = std::function<bool(QDialog& dialog)>;

inline bool RunModalDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }
