/*
 * Filters the events of the whole application and turns user input into one delayed call of a
 * function. The filter only observes: events go on to their receivers.
 */
#include "ui/input_watcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

InputWatcher::InputWatcher(std::function<void()> afterInput, QObject* parent)
    : QObject(parent), m_afterInput(std::move(afterInput)) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputWatcher::~InputWatcher() {
  // The application object may already be gone when the watcher is destroyed.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool InputWatcher::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
      Schedule();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void InputWatcher::Schedule() {
  // One call for a burst of events: after the last of them has been handled.
  if (m_bScheduled) return;
  m_bScheduled = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the call, so that input arriving while the function runs schedules another.
    m_bScheduled = false;
    m_afterInput();
  });
}
