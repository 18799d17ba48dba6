#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

/// The program's manual, shipped inside the program, in a window of its
/// own that stays open beside the main window.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  /// Shows the manual at topic (an anchor of the manual; empty: the
  /// contents) and brings the window to the front.
  void ShowTopic(const QString& topic);
  QUrl CurrentSource() const;
  QString PlainText() const;

 private:
  QTextBrowser* m_pBrowser;
};
