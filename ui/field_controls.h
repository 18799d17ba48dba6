#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <string>
#include <string_view>

class CLitmarkView;
class QKeyEvent;
class QWheelEvent;

/// Focus and undo bookkeeping that the record form shares with its field
/// controls. Indexes: -1 the key edit, j the edit of row j.
struct FieldFocusState {
  /// The edit that last received the focus: the target of the clipboard
  /// commands, field navigation and Edit Field.
  int current = 0;
  /// The edit whose text last changed: the target of Undo.
  int lastChanged = 0;
  bool undoAvailable = false;
  CLitmarkView* view = nullptr;
};

/// What the record form needs of a field's edit, single-line or multi-line.
/// Texts set by the program raise no change event, clear the modification
/// flag and end the undo history; the user's changes (typing, cut, paste,
/// undo) set the flag and tell the view.
///
/// Undo is one level deep: it brings back the text as it was before the
/// first change since the history last ended, and a second Undo takes that
/// back again.
class CFieldEdit {
 public:
  CFieldEdit(FieldFocusState* focus, int index) : m_pFocus(focus), m_nIndex(index) {}
  virtual ~CFieldEdit() = default;
  CFieldEdit(const CFieldEdit&) = delete;
  CFieldEdit& operator=(const CFieldEdit&) = delete;

  virtual QWidget* Widget() = 0;
  virtual QString Text() const = 0;
  /// Shows a stored text.
  void SetValue(std::string_view value);
  /// The text to store: the one SetValue gave, exactly, until the user
  /// changes it, so that what the edit cannot show as it is (line breaks in
  /// a one-line edit) stays as it was.
  std::string Value() const;

  /// Start of the selection (the caret when nothing is selected).
  virtual int SelectionStart() const = 0;
  /// Puts the caret at offset, limited to the text, and scrolls it into view.
  virtual void SetCaret(int offset) = 0;
  virtual void Select(int start, int length) = 0;
  virtual void SelectAllText() = 0;
  virtual void CutSelection() = 0;
  virtual void CopySelection() = 0;
  virtual void PasteClipboard() = 0;
  virtual void SetReadOnlyState(bool readOnly) = 0;

  bool IsModified() const { return m_bModified; }
  void ClearModified() { m_bModified = false; }
  void DiscardUndo() { m_bHasUndo = false; }
  void Undo();

  int Index() const { return m_nIndex; }

 protected:
  virtual void ReplaceText(const QString& text) = 0;
  /// The subclasses' change signal ends here.
  void OnTextChanged();
  void OnFocusIn();
  /// Key handling shared by both kinds of edit; true when the key was used.
  /// caretOnFirstLine / caretOnLastLine say whether Up / Down leave the edit.
  bool HandleKey(QKeyEvent* event, bool caretOnFirstLine, bool caretOnLastLine);
  /// True for keys the form's commands own while a field has the focus: the
  /// edit neither claims them as its shortcuts nor handles them itself.
  static bool IsCommandKey(QKeyEvent* event);

  FieldFocusState* m_pFocus;

 private:
  int m_nIndex;
  std::string m_strValue;
  bool m_bChanged = false;  // by the user since the last SetValue
  bool m_bSettingText = false;
  bool m_bModified = false;
  bool m_bHasUndo = false;
  QString m_strUndoText;
  QString m_strLastText;
};

/// A one-line field edit. A stored value with line breaks keeps them: the
/// edit shows each as a blank and gives them back unchanged.
class FieldLineEdit final : public QLineEdit, public CFieldEdit {
  Q_OBJECT

 public:
  FieldLineEdit(FieldFocusState* focus, int index, QWidget* parent);

  QWidget* Widget() override { return this; }
  QString Text() const override { return text(); }
  int SelectionStart() const override;
  void SetCaret(int offset) override;
  void Select(int start, int length) override { setSelection(start, length); }
  void SelectAllText() override { selectAll(); }
  void CutSelection() override { cut(); }
  void CopySelection() override { copy(); }
  void PasteClipboard() override { paste(); }
  void SetReadOnlyState(bool readOnly) override { setReadOnly(readOnly); }

 protected:
  void ReplaceText(const QString& text) override { setText(text); }
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

/// A field edit of several lines; Enter inserts a line break.
class FieldTextEdit final : public QPlainTextEdit, public CFieldEdit {
  Q_OBJECT

 public:
  FieldTextEdit(FieldFocusState* focus, int index, QWidget* parent);

  QWidget* Widget() override { return this; }
  QString Text() const override { return toPlainText(); }
  int SelectionStart() const override { return textCursor().selectionStart(); }
  void SetCaret(int offset) override;
  void Select(int start, int length) override;
  void SelectAllText() override { selectAll(); }
  void CutSelection() override { cut(); }
  void CopySelection() override { copy(); }
  void PasteClipboard() override { paste(); }
  void SetReadOnlyState(bool readOnly) override { setReadOnly(readOnly); }

 protected:
  void ReplaceText(const QString& text) override { setPlainText(text); }
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

/// The type list and the field-name lists of the edit-labels mode. Index -2
/// is the type list, j the list of row j. PageUp and PageDown move between
/// records; in a field-name list Up and Down move between fields, in the
/// type list they change the type.
class CTypeCombo final : public QComboBox {
  Q_OBJECT

 public:
  CTypeCombo(FieldFocusState* focus, int index, QWidget* parent);
  int Index() const { return m_nIndex; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  /// The wheel scrolls the form; it never changes a record's type or field.
  void wheelEvent(QWheelEvent* event) override;

 private:
  FieldFocusState* m_pFocus;
  int m_nIndex;
};
