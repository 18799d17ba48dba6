#include "ui/command_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

CommandKeys::CommandKeys(QWidget& window) : QObject(&window), m_window(window) {
  qApp->installEventFilter(this);
}

bool CommandKeys::IsCommandKey(const QKeyEvent& event) const {
  const int key = event.key();
  if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control ||
      key == Qt::Key_Alt || key == Qt::Key_Meta)
    return false;
  // A key of the keypad runs the same commands as its twin of the main block.
  const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier,
                                             static_cast<Qt::Key>(key)));
  const QList<QAction*> actions = m_window.actions();
  for (const QAction* action : actions) {
    if (!action->isEnabled()) continue;
    for (const QKeySequence& shortcut : action->shortcuts())
      if (shortcut == pressed) return true;
  }
  return false;
}

bool CommandKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &m_window) return false;
  if (!IsCommandKey(*static_cast<QKeyEvent*>(event))) return false;
  // Not accepted: the control does not override the shortcut, which then
  // runs the window's command.
  event->ignore();
  return true;
}
