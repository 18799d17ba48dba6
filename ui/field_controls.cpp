#include "ui/field_controls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>

#include "ui/litmark_view.h"
#include "ui/qt_text.h"

namespace {

bool IsPlainKey(const QKeyEvent* event) {
  // The keypad flag is masked out because some platforms set it on the ordinary arrow keys too.
  return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// ---------------------------------------------------------------------------
// CFieldEdit

void CFieldEdit::SetValue(std::string_view value) {
  const QString text = ToQString(value);
  // The same text again keeps the caret where the user left it (a save
  // reloads the form); a new one is shown from its start.
  if (text != Text()) {
    m_bSettingText = true;
    ReplaceText(text);
    m_bSettingText = false;
    SetCaret(0);
  }
  m_strValue = value;
  m_strLastText = text;
  m_bChanged = false;
  m_bModified = false;
  m_bHasUndo = false;
}

// m_bChanged decides here, not m_bModified: after ClearModified the typed text must still be
// returned, not the older stored one.
std::string CFieldEdit::Value() const { return m_bChanged ? ToStdString(Text()) : m_strValue; }

void CFieldEdit::Undo() {
  if (!m_bHasUndo) return;
  const QString before = Text();
  // With "ab" loaded and "abc" typed, the first Undo shows "ab" and keeps "abc" for the second.
  // m_bHasUndo is still set during the replacement, so OnTextChanged leaves m_strUndoText alone.
  ReplaceText(m_strUndoText);  // a change like any other: it marks the edit
  m_strUndoText = before;      // and a second Undo takes it back
  m_bHasUndo = true;
}

void CFieldEdit::OnTextChanged() {
  const QString now = Text();
  if (m_bSettingText) {
    m_strLastText = now;
    return;
  }
  // The signal comes after the edit has changed, so the earlier text is available only from
  // m_strLastText. Later changes skip this step, which makes one Undo take back a whole run of
  // typing.
  if (!m_bHasUndo) {
    m_strUndoText = m_strLastText;
    m_bHasUndo = true;
  }
  m_strLastText = now;
  m_bChanged = true;
  m_bModified = true;
  if (m_pFocus->view) m_pFocus->view->OnFieldChanged(m_nIndex);
}

void CFieldEdit::OnFocusIn() {
  m_pFocus->current = m_nIndex;
  if (m_pFocus->view) m_pFocus->view->OnFieldFocused(m_nIndex);
}

bool CFieldEdit::IsCommandKey(QKeyEvent* event) {
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
      event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
      event->matches(QKeySequence::Paste))
    return true;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // Tested by hand because Alt+Backspace is a standard undo key on some platforms only.
  if (event->key() == Qt::Key_Backspace && modifiers == Qt::AltModifier) return true;
  if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) return true;
  // Qt reports Shift+Tab as Backtab, so the modifiers need no test.
  return event->key() == Qt::Key_Backtab;
}

bool CFieldEdit::HandleKey(QKeyEvent* event, bool caretOnFirstLine, bool caretOnLastLine) {
  if (IsCommandKey(event)) return true;  // its command has run, or is disabled
  if (!IsPlainKey(event) || !m_pFocus->view) return false;
  switch (event->key()) {
    case Qt::Key_Up:
      // The view is asked only when the caret cannot go further up. If it declines, false sends
      // the key to the edit's own handling.
      return caretOnFirstLine && m_pFocus->view->HandleFieldKey(event->key());
    case Qt::Key_Down:
      return caretOnLastLine && m_pFocus->view->HandleFieldKey(event->key());
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // The page keys go to the view from any line, unlike Up and Down.
      return m_pFocus->view->HandleFieldKey(event->key());
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// FieldLineEdit

FieldLineEdit::FieldLineEdit(FieldFocusState* focus, int index, QWidget* parent)
    : QLineEdit(parent), CFieldEdit(focus, index) {
  connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

int FieldLineEdit::SelectionStart() const {
  // QLineEdit gives -1 as the selection start when nothing is selected, hence the caret position
  // instead.
  return hasSelectedText() ? selectionStart() : cursorPosition();
}

void FieldLineEdit::SetCaret(int offset) {
  setCursorPosition(std::clamp(offset, 0, static_cast<int>(text().size())));
}

bool FieldLineEdit::event(QEvent* event) {
  // Qt asks the focused widget first whether it wants a shortcut key for itself. The base class
  // would accept editing keys such as Ctrl+Z, so they must not reach it here.
  if (event->type() == QEvent::ShortcutOverride &&
      IsCommandKey(static_cast<QKeyEvent*>(event))) {
    event->ignore();  // the window's command takes the key
    return true;
  }
  return QLineEdit::event(event);
}

void FieldLineEdit::keyPressEvent(QKeyEvent* event) {
  // A single line is both the first and the last, so Up and Down are offered to the view at once.
  if (HandleKey(event, true, true)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void FieldLineEdit::focusInEvent(QFocusEvent* event) {
  OnFocusIn();
  QLineEdit::focusInEvent(event);
}

void FieldLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Qt's own edit menu would offer its Undo beside the form's; the click
  // goes on to the form, which opens the window's Edit and Record commands
  // for this field.
  setFocus(Qt::MouseFocusReason);
  event->ignore();
}

// ---------------------------------------------------------------------------
// FieldTextEdit

FieldTextEdit::FieldTextEdit(FieldFocusState* focus, int index, QWidget* parent)
    : QPlainTextEdit(parent), CFieldEdit(focus, index) {
  setUndoRedoEnabled(false);  // the form's Undo command is the one undo
  setTabChangesFocus(false);
  document()->setDocumentMargin(2);  // its text lines up with the one-line edits'
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
}

void FieldTextEdit::SetCaret(int offset) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(offset, 0, static_cast<int>(toPlainText().size())));
  setTextCursor(cursor);
  ensureCursorVisible();
}

void FieldTextEdit::Select(int start, int length) {
  const int size = static_cast<int>(toPlainText().size());
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(start, 0, size));
  // The first setPosition drops the old selection and sets the anchor; this one moves only the
  // caret. With 10 characters, start 8 and length 5 select 8 to 10.
  cursor.setPosition(std::clamp(start + length, 0, size), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

bool FieldTextEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride &&
      IsCommandKey(static_cast<QKeyEvent*>(event))) {
    event->ignore();
    return true;
  }
  return QPlainTextEdit::event(event);
}

void FieldTextEdit::keyPressEvent(QKeyEvent* event) {
  // The lines are those on screen, wrapped ones included: a cursor that
  // cannot move up (down) stands on the first (last) of them.
  QTextCursor probe = textCursor();
  const bool onFirstLine = !probe.movePosition(QTextCursor::Up);
  // The first probe may have moved, so the second starts from the real caret again. Both are
  // copies, and the visible caret stays put.
  probe = textCursor();
  const bool onLastLine = !probe.movePosition(QTextCursor::Down);
  if (HandleKey(event, onFirstLine, onLastLine)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void FieldTextEdit::focusInEvent(QFocusEvent* event) {
  OnFocusIn();
  QPlainTextEdit::focusInEvent(event);
}

void FieldTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  // As FieldLineEdit's.
  setFocus(Qt::MouseFocusReason);
  event->ignore();
}

// ---------------------------------------------------------------------------
// CTypeCombo

CTypeCombo::CTypeCombo(FieldFocusState* focus, int index, QWidget* parent)
    : QComboBox(parent), m_pFocus(focus), m_nIndex(index) {
  setEditable(false);
  // StrongFocus leaves out focus by wheel, which a combo box would otherwise take.
  setFocusPolicy(Qt::StrongFocus);
  // activated is emitted for a user's choice, not when the program sets the index, so filling the
  // list does not call the view.
  connect(this, &QComboBox::activated, this, [this] {
    if (m_pFocus->view) m_pFocus->view->OnFieldComboSelect(m_nIndex);
  });
}

void CTypeCombo::keyPressEvent(QKeyEvent* event) {
  // The type list is chosen from as any list: Up and Down change the type.
  const bool moves = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                     (m_nIndex != -2 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down));
  if (IsPlainKey(event) && m_pFocus->view && moves &&
      m_pFocus->view->HandleFieldKey(event->key())) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

// An ignored wheel event passes to the parent widget.
void CTypeCombo::wheelEvent(QWheelEvent* event) { event->ignore(); }
