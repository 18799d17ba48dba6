#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "bibtex/key_generator.h"
#include "bibtex/key_proposals.h"

class CBibDatabase;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

/// Generate Keys: one line per record with its key and the key the pattern
/// gives it, and a tick that says whether the line is applied. A record
/// without a key is ticked; one that holds a key keeps it unless the user
/// ticks its line. Editing the pattern proposes again at once, keeping the
/// ticks; a pattern with an error says where, and OK waits for a good one.
class CGenerateKeysDlg final : public QDialog {
  Q_OBJECT

 public:
  /// The records at indexes of records, which must outlive the dialog.
  CGenerateKeysDlg(const CBibDatabase& records, std::vector<int> indexes,
                   const std::string& pattern, KeyFolding folding, QWidget* parent = nullptr);
  ~CGenerateKeysDlg() override;

  /// The ticked lines that change a key.
  std::vector<KeyProposal> Chosen() const;
  std::string Pattern() const;

  QLineEdit* PatternEdit() const { return m_pPattern; }
  QLabel* PatternError() const { return m_pError; }
  QTreeWidget* Lines() const { return m_pLines; }
  QPushButton* CopyButton() const { return m_pCopy; }
  QPushButton* OkButton() const;

 private:
  void Propose();

  const CBibDatabase& m_records;
  const std::vector<int> m_indexes;
  const KeyFolding m_folding;
  std::vector<KeyProposal> m_proposals;  // by line
  std::vector<char> m_ticked;            // by line, as the user left it
  std::vector<char> m_tickedByUser;      // by line: the user changed the tick
  QLineEdit* m_pPattern;
  QLabel* m_pError;
  QTreeWidget* m_pLines;
  QPushButton* m_pCopy;
  QDialogButtonBox* m_pButtons;
};
