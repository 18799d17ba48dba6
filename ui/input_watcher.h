#pragma once

#include <QObject>

#include <functional>

class QEvent;

/// Calls a function once the program is idle again after anything the user
/// did: a key, a click, the wheel, a drop, a change of focus, in any of the
/// program's windows. What only the user's actions change (the enabling
/// of commands, the lock keys) is thus brought up to date when it may have
/// changed, not by looking at it again and again.
class InputWatcher final : public QObject {
  Q_OBJECT

 public:
  /// Watches the whole application for as long as it lives.
  InputWatcher(std::function<void()> afterInput, QObject* parent);
  ~InputWatcher() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Schedule();

  std::function<void()> m_afterInput;
  bool m_bScheduled = false;
};
