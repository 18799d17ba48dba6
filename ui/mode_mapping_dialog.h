#pragma once

#include <QDialog>
#include <vector>

#include "model/database_mapping.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;

/// Shows what a change between BibTeX and biblatex does to the records
/// before it is made: one line per changed type or field ("phdthesis ->
/// thesis", "journal -> journaltitle", "+ type = phdthesis"). OK makes the
/// change with the mapping; Cancel leaves everything as it was.
class CModeMappingDlg final : public QDialog {
  Q_OBJECT

 public:
  /// intro: what is about to happen, above the lines; okText: the OK
  /// button's text.
  CModeMappingDlg(const std::vector<RecordMapping>& plan, const QString& intro,
                  const QString& okText, QWidget* parent = nullptr);
  ~CModeMappingDlg() override;

  QTreeWidget* Lines() const { return m_pLines; }
  QPushButton* OkButton() const;

 private:
  QTreeWidget* m_pLines;
  QDialogButtonBox* m_pButtons;
};
