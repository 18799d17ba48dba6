#pragma once

#include <QObject>

class QLineEdit;

/// Lets the key shown in grey in an empty key box (the key Generate Keys
/// would give the record) be taken with one key: Right arrow, which does
/// nothing else in an empty box. The key goes in as if typed, so that it
/// is stored, checked and taken back like a typed key. Lives as long as
/// the edit, its parent.
class KeySuggestion final : public QObject {
  Q_OBJECT

 public:
  explicit KeySuggestion(QLineEdit& edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit& m_edit;
};
