#pragma once

#include <QTextBrowser>
#include <optional>
#include <string>

#include "exchange/formatted_reference.h"

class BstPreviewJob;
class CBibDatabase;
class CSettingsFile;

/// The current record of a records database as a reference list shows it,
/// or nothing for an empty record.
std::optional<exchange::FormattedReference> CurrentReference(const CBibDatabase& db);

/// A read-only pane under the views that shows the current record as a
/// formatted reference, italics and all: in the built-in style, or, when
/// "Preview"/"Style" names one, as bibtex typesets it with that .bst style.
class PreviewPane : public QTextBrowser {
 public:
  /// settings must outlive the pane.
  explicit PreviewPane(const CSettingsFile& settings, QWidget* parent = nullptr);
  ~PreviewPane() override;

  /// Shows the current record of db; sets the text only when it changed,
  /// so that a selection in the pane survives the idle-time calls. With a
  /// .bst style the record is typeset by bibtex while the interface goes
  /// on, and the pane shows the result when it is there.
  void Follow(const CBibDatabase& db);
  /// True while bibtex typesets a record for the pane.
  bool Typesetting() const;

 private:
  void Show(const std::string& html);
  void FollowStyle(const CBibDatabase& db, const std::string& style);

  const CSettingsFile& m_settings;
  BstPreviewJob* m_pJob = nullptr;  // made the first time a style is used
  std::optional<std::string> m_shownHtml;
  /// What the .bst run shown or under way was for: the style and the
  /// record's text.
  std::optional<std::string> m_typeset;
};
