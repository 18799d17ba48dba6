/*
 * Watches one line edit for an unmodified Right arrow and, if the edit is empty and writable,
 * inserts its placeholder text. Returning true swallows that key press; other events pass through.
 */
#include "ui/key_suggestion.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

KeySuggestion::KeySuggestion(QLineEdit& edit) : QObject(&edit), m_edit(edit) {
  edit.installEventFilter(this);
}

bool KeySuggestion::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_edit || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Right || key->modifiers() != Qt::NoModifier) return false;
  if (!m_edit.text().isEmpty() || m_edit.placeholderText().isEmpty() || m_edit.isReadOnly())
    return false;
  m_edit.insert(m_edit.placeholderText());
  return true;
}
