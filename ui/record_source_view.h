#pragma once

#include <QWidget>

#include "ui/command_target.h"

class CLitmarkDoc;
class QLabel;
class QPlainTextEdit;
class QPushButton;

/// The current record as BibTeX text, editable, in the place of the record
/// form. The text is read back with the reader's rules whenever the user
/// leaves it (another view, another record, Save): a text that does not
/// read as one record stays, with a message saying where and why and the
/// caret at that place, until it is mended or its changes are discarded.
/// Nothing is stored half-read.
class RecordSourceView final : public QWidget, public CommandTarget {
  Q_OBJECT

 public:
  RecordSourceView(CLitmarkDoc& document, QWidget* parent);

  /// Shows the working record's text, dropping any text typed.
  void ShowWorkingRecord();
  /// Stores the text typed as the current record: true when it was stored,
  /// or nothing was changed; false when it does not read, which the view
  /// then says.
  [[nodiscard]] bool Leave();
  /// Shows the stored record again ("Discard changes").
  void DiscardChanges();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

  // What tests look at.
  QPlainTextEdit* Editor() const { return m_pEditor; }
  /// The message of a text that does not read; empty while there is none.
  QString Message() const;
  QPushButton* DiscardButton() const { return m_pDiscard; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Leaves the record, then moves with go and shows where it went.
  void MoveTo(void (*go)(CLitmarkDoc& document));
  void Save(bool saveAs);
  void ShowError(const QString& message, int position);
  void ClearError();

  CLitmarkDoc& m_document;
  QLabel* m_pMessage;
  QPushButton* m_pDiscard;
  QWidget* m_pErrorBar;
  QPlainTextEdit* m_pEditor;
  QString m_strShown;  // the text as shown, to tell whether the user changed it
};
