#pragma once

#include <QLabel>

/// A status bar pane. It asks for the width of the whole of its text (and
/// at least that of the text it was sized from), so the bar shows every
/// pane whole while the window has room; with less room it shows the
/// beginning of its text and "…" instead of pushing the window wider than
/// the screen or lying over the next pane, and the whole text is its tool
/// tip.
class StatusPane final : public QLabel {
 public:
  StatusPane(QWidget* parent, const QString& widthFrom, const QString& whatsThis);

  void Show(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int TextWidth(const QString& text) const;
  bool IsCut() const;
  void UpdateToolTip();

  QString m_strWidthFrom;
};
