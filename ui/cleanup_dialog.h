#pragma once

#include <QDialog>
#include <vector>

#include "bibtex/chosen_cleanup.h"
#include "model/database_mode.h"

class CBibDatabase;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;

/// Clean Up Selected Records: the actions to choose, none ticked at first,
/// and below them every field the ticked actions change, with its text now
/// and after, worked out afresh at each tick. Clean Up makes exactly the
/// changes shown.
class CCleanupDlg final : public QDialog {
  Q_OBJECT

 public:
  /// The records at indexes of records, which must outlive the dialog.
  CCleanupDlg(const CBibDatabase& records, std::vector<int> indexes, DatabaseMode mode,
              QWidget* parent = nullptr);
  ~CCleanupDlg() override;

  /// The changes shown, which Clean Up makes.
  const std::vector<CleanupChange>& Changes() const { return m_changes; }
  CleanupChoice Choice() const;

  /// One tick per action, in the order shown; then the two accent boxes.
  const std::vector<QCheckBox*>& ActionBoxes() const { return m_actionBoxes; }
  QCheckBox* ToCharactersBox() const { return m_pToCharacters; }
  QCheckBox* ToAccentsBox() const { return m_pToAccents; }
  QTreeWidget* Preview() const { return m_pPreview; }
  QLabel* Summary() const { return m_pSummary; }
  QPushButton* CleanUpButton() const;

 private:
  void UpdatePreview();

  const CBibDatabase& m_records;
  const std::vector<int> m_indexes;
  const DatabaseMode m_mode;
  std::vector<CleanupAction> m_actions;  // by box
  std::vector<QCheckBox*> m_actionBoxes;
  QCheckBox* m_pToCharacters;
  QCheckBox* m_pToAccents;
  QTreeWidget* m_pPreview;
  QLabel* m_pSummary;
  QDialogButtonBox* m_pButtons;
  std::vector<CleanupChange> m_changes;
};
