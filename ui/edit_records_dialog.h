#pragma once

#include <QDialog>
#include <vector>

#include "model/batch_edit.h"

class CBibDatabase;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;

/// Edit Selected Records: one edit for many records (set a field to a
/// text, clear it, rename it, or find and replace in chosen fields). As the
/// edit is typed the dialog says how many fields of how many records it
/// changes and lists the first of those changes; OK makes exactly them.
class CEditRecordsDlg final : public QDialog {
  Q_OBJECT

 public:
  /// How many changes the list shows.
  static constexpr int kShownChanges = 20;
  /// Up to this many records the changes are worked out at every keystroke.
  static constexpr std::size_t kRecordsPlannedAtOnce = 5000;

  /// The records at indexes of records, which must outlive the dialog.
  CEditRecordsDlg(const CBibDatabase& records, std::vector<int> indexes, QWidget* parent = nullptr);
  ~CEditRecordsDlg() override;

  /// The changes the edit makes, as the dialog last worked them out.
  const BatchPlan& Plan() const { return m_plan; }

  QComboBox* ActionCombo() const { return m_pAction; }
  QComboBox* FieldCombo() const { return m_pField; }
  QLineEdit* TextEdit() const { return m_pText; }
  QLineEdit* FieldsEdit() const { return m_pFields; }
  QLineEdit* FindEdit() const { return m_pFind; }
  QLineEdit* ReplaceEdit() const { return m_pReplace; }
  QCheckBox* RegexBox() const { return m_pRegex; }
  QCheckBox* MatchCaseBox() const { return m_pMatchCase; }
  QCheckBox* WholeWordBox() const { return m_pWholeWord; }
  QLabel* Summary() const { return m_pSummary; }
  QTreeWidget* Changes() const { return m_pChanges; }
  QPushButton* OkButton() const;

 private:
  BatchEdit Edit() const;
  /// Works the changes out again: at once for a few records, for many once
  /// typing pauses, so that no keystroke waits for a large file's fields.
  void RequestPlan();
  void Replan();

  const CBibDatabase& m_records;
  const std::vector<int> m_indexes;
  BatchPlan m_plan;
  QComboBox* m_pAction;
  QStackedWidget* m_pPages;
  QComboBox* m_pField;
  QLabel* m_pTextLabel;
  QLineEdit* m_pText;
  QLineEdit* m_pFields;
  QLineEdit* m_pFind;
  QLineEdit* m_pReplace;
  QCheckBox* m_pRegex;
  QCheckBox* m_pMatchCase;
  QCheckBox* m_pWholeWord;
  QLabel* m_pSummary;
  QTreeWidget* m_pChanges;
  QDialogButtonBox* m_pButtons;
  QTimer* m_pPlanTimer;
};
