#pragma once

#include <QDialog>
#include <vector>

#include "bibtex/duplicate_finder.h"

class CBibDatabase;
class QListWidget;
class QPushButton;
class QTreeWidget;

/// Find Duplicates: the groups of records that are likely one work, each
/// with its reasons, and the records of the group selected. Merge closes the
/// dialog with that group chosen; nothing changes here.
class CFindDuplicatesDlg final : public QDialog {
  Q_OBJECT

 public:
  /// records must outlive the dialog; groups is what FindDuplicates found.
  CFindDuplicatesDlg(const CBibDatabase& records, std::vector<DuplicateGroup> groups,
                     QWidget* parent = nullptr);
  ~CFindDuplicatesDlg() override;

  /// The group the user chose to merge (index in the groups), or -1.
  int ChosenGroup() const;

  QListWidget* Groups() const { return m_pGroups; }
  QTreeWidget* Records() const { return m_pRecords; }
  QPushButton* MergeButton() const { return m_pMerge; }

 private:
  void ShowGroup(int group);

  const CBibDatabase& m_records;
  const std::vector<DuplicateGroup> m_groups;
  QListWidget* m_pGroups;
  QTreeWidget* m_pRecords;
  QPushButton* m_pMerge;
};
