#pragma once

#include <QTextBrowser>
#include <optional>
#include <string>

#include "exchange/formatted_reference.h"

class CBibDatabase;

/// The current record of a records database as a reference list shows it,
/// or nothing for an empty record.
std::optional<exchange::FormattedReference> CurrentReference(const CBibDatabase& db);

/// A read-only pane under the views that shows the current record as a
/// formatted reference, italics and all.
class PreviewPane : public QTextBrowser {
 public:
  explicit PreviewPane(QWidget* parent = nullptr);
  /// Shows the current record of db; sets the text only when it changed,
  /// so that a selection in the pane survives the idle-time calls.
  void Follow(const CBibDatabase& db);

 private:
  std::optional<std::string> m_shownHtml;
};
