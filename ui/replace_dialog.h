#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/field_changes.h"
#include "model/record_replace.h"
#include "model/text_pattern.h"

class CBibDatabase;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// Replace: finds a text in the fields of the selected records or of all
/// records, one match after the other or all at once, and stays open until
/// the user closes it. It shows each match it finds with the text around
/// it; the changes themselves go through the caller, which makes each one
/// step the user can take back.
class CReplaceDlg final : public QDialog {
  Q_OBJECT

 public:
  /// Makes the changes, as one step of the given name.
  using ApplyChanges =
      std::function<void(const std::string& step, const std::vector<FieldChange>& changes)>;
  /// Makes the record at an index the current one, for the views to show.
  using ShowRecord = std::function<void(int index)>;

  /// selected: the records the user chose (indexes, ascending). records
  /// must outlive the dialog.
  CReplaceDlg(const CBibDatabase& records, std::vector<int> selected, const std::string& findText,
              bool matchCase, ApplyChanges apply, ShowRecord show, QWidget* parent = nullptr);
  ~CReplaceDlg() override;

  std::string FindText() const;
  bool MatchCase() const;

  QLineEdit* FindEdit() const { return m_pFind; }
  QLineEdit* ReplaceEdit() const { return m_pReplace; }
  QCheckBox* MatchCaseBox() const { return m_pMatchCase; }
  QCheckBox* WholeWordBox() const { return m_pWholeWord; }
  QCheckBox* RegexBox() const { return m_pRegex; }
  QRadioButton* SelectedButton() const { return m_pSelected; }
  QRadioButton* AllButton() const { return m_pAll; }
  QPushButton* FindNextButton() const { return m_pFindNext; }
  QPushButton* ReplaceButton() const { return m_pReplaceOne; }
  QPushButton* ReplaceAllButton() const { return m_pReplaceAll; }
  /// The match shown, and what the last action said.
  QLabel* MatchLabel() const { return m_pMatch; }
  QLabel* StatusLabel() const { return m_pStatus; }

 private:
  /// The pattern of the controls; nothing, with its error shown, when it
  /// cannot be used.
  std::optional<TextPattern> Pattern();
  std::vector<int> Scope() const;
  void OnFindNext();
  void OnReplace();
  void OnReplaceAll();
  /// Forgets the match shown: the search starts again from the first record.
  void Restart();
  void ShowHit();

  const CBibDatabase& m_records;
  const std::vector<int> m_selected;
  ApplyChanges m_apply;
  ShowRecord m_show;
  std::optional<TextHit> m_hit;  // the match shown
  TextHit m_from;                // where Find Next looks next
  bool m_bFromStart = true;      // m_from is the start of the scope

  QLineEdit* m_pFind;
  QLineEdit* m_pReplace;
  QCheckBox* m_pMatchCase;
  QCheckBox* m_pWholeWord;
  QCheckBox* m_pRegex;
  QRadioButton* m_pSelected;
  QRadioButton* m_pAll;
  QLabel* m_pMatch;
  QLabel* m_pStatus;
  QPushButton* m_pFindNext;
  QPushButton* m_pReplaceOne;
  QPushButton* m_pReplaceAll;
};
