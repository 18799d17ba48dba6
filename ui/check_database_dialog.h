#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "model/database_check.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

/// Check Database: one line per finding with its record, field, what is
/// wrong and the suggested fix. Apply Fix makes the selected line's fix
/// through the caller, which changes that one field; a double click (or
/// Enter, or Go to Field) closes the list with that finding chosen, for the
/// caller to show its field in the form.
class CCheckDatabaseDlg final : public QDialog {
  Q_OBJECT

 public:
  /// Makes one finding's fix; false when it could not be made (the field
  /// changed since the check).
  using ApplyFix = std::function<bool(const Finding& finding)>;

  /// recordCount: the number of records checked, for the summary.
  CCheckDatabaseDlg(std::vector<Finding> findings, int recordCount, ApplyFix apply,
                    QWidget* parent = nullptr);
  ~CCheckDatabaseDlg() override;

  /// The finding whose field the user asked to see; nullptr when the list
  /// was only closed.
  const Finding* ChosenFinding() const;
  /// The number of fixes made.
  int FixesMade() const { return m_nFixed; }

  QTreeWidget* Lines() const { return m_pLines; }
  QLabel* Summary() const { return m_pSummary; }
  QPushButton* ApplyButton() const { return m_pApply; }
  QPushButton* GoToButton() const { return m_pGoTo; }

 private:
  int CurrentLine() const;
  void UpdateButtons();
  void OnApply();
  void OnGoTo(int line);

  const std::vector<Finding> m_findings;
  std::vector<char> m_applied;  // by line
  ApplyFix m_apply;
  int m_nChosen = -1;
  int m_nFixed = 0;
  QLabel* m_pSummary;
  QTreeWidget* m_pLines;
  QPushButton* m_pApply;
  QPushButton* m_pGoTo;
};
