#pragma once

#include <functional>
#include <string>

#include "app/document_base.h"
#include "ui/command_target.h"

class CLitmarkDoc;
class QWidget;

/// What the main frame needs from the record form view: the frame shows it,
/// routes commands to it while it is active, and runs the record commands
/// that work from either view through it.
class RecordFormView : public CommandTarget, public DocumentView {
 public:
  /// The view's widget; the frame's client area holds it.
  virtual QWidget* Widget() = 0;
  /// Shows the document as New or Open left it.
  virtual void OnInitialUpdate() = 0;
  /// Exchanges the form's texts with the working record (save: into it);
  /// false when validation failed.
  virtual bool UpdateRecord(bool save) = 0;
  /// Shows the current record.
  virtual void OnRecordRestore() = 0;
  /// Appends (inserts) a new record and shows it; false when the form's
  /// validation kept the record from being added.
  virtual bool AddNewRecord() = 0;
  virtual bool InsertNewRecord() = 0;
  /// The current record's BibTeX text to the clipboard; Cut also deletes it.
  virtual void CutCurrentRecord() = 0;
  virtual void CopyCurrentRecord() = 0;
  /// Stores the form into the working record and, when it passes the
  /// record's checks, gives its key; key is left as it was otherwise.
  virtual void GetCurrentKey(std::string& key) = 0;
  /// Puts the focus on the shown record's field of that name, its text
  /// selected (an empty name: the key).
  virtual void FocusField(const std::string& name) { static_cast<void>(name); }
  /// The name of the run of typing under way ("Typing in title"), which
  /// Undo takes back first; empty when there is none.
  virtual std::string TypingRunName() const { return {}; }
};

/// Creates the form view as a child of parent; the frame then owns it
/// through parent.
using RecordFormFactory = std::function<RecordFormView*(CLitmarkDoc& document, QWidget* parent)>;
