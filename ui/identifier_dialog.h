#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "exchange/identifier_lookup.h"

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

/// Add from Identifier: the user types or pastes DOIs, arXiv ids or ISBNs,
/// one per line, and looks them up; each line of the results shows the
/// record an answer gives, with the key it will have, or why there is none.
/// The ticked records are added when the dialog closes with Add. While a
/// lookup runs, Cancel (and Esc) ends it and the dialog stays open.
class CAddFromIdentifierDlg final : public QDialog {
  Q_OBJECT

 public:
  /// Fits the records found to the database: its mode's types and fields,
  /// a key for each that no record holds.
  using Prepare =
      std::function<std::vector<exchange::ExchangeRecord>(std::vector<exchange::ExchangeRecord>)>;

  /// fetcher must outlive the dialog.
  CAddFromIdentifierDlg(exchange::HttpFetcher& fetcher, exchange::ServiceAddresses addresses,
                        int timeoutSeconds, Prepare prepare, QWidget* parent = nullptr);
  ~CAddFromIdentifierDlg() override;

  /// The ticked records, prepared, in the order of their identifiers.
  std::vector<exchange::ExchangeRecord> Chosen() const;

  QPlainTextEdit* Input() const { return m_pInput; }
  QPushButton* LookUpButton() const { return m_pLookUp; }
  QTreeWidget* Results() const { return m_pResults; }
  QPlainTextEdit* Shown() const { return m_pShown; }
  QLabel* Status() const { return m_pStatus; }
  QPushButton* AddButton() const;
  QPushButton* CancelButton() const;
  bool LookingUp() const { return m_lookup.Running(); }

  void reject() override;

 private:
  void LookUp();
  void OnResult(const exchange::LookupResult& result);
  void OnFinished(bool cancelled);
  void ShowLines();
  void ShowCurrent();
  void UpdateButtons();

  exchange::IdentifierLookup m_lookup;
  Prepare m_prepare;
  /// One line per identifier looked up (or line that is none), by line.
  struct Line;
  std::vector<Line> m_lines;
  std::vector<exchange::ExchangeRecord> m_prepared;  // by line; empty type when none
  int m_asked = 0;
  QPlainTextEdit* m_pInput;
  QPushButton* m_pLookUp;
  QLabel* m_pStatus;
  QTreeWidget* m_pResults;
  QPlainTextEdit* m_pShown;
  QDialogButtonBox* m_pButtons;
  QPushButton* m_pAdd = nullptr;
};
