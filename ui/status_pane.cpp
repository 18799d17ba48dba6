#include "ui/status_pane.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

/// Room on either side of a pane's text.
constexpr int kPadding = 4;
/// What a pane keeps at the least: enough for a few letters and "…".
const QString kLeastText = QStringLiteral("Rec…");

}  // namespace

StatusPane::StatusPane(QWidget* parent, const QString& widthFrom, const QString& whatsThis)
    : QLabel(parent), m_strWidthFrom(widthFrom) {
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setWhatsThis(whatsThis);
}

void StatusPane::Show(const QString& text) {
  if (this->text() == text) return;
  setText(text);  // asks the bar to lay the panes out again for the new width
  UpdateToolTip();
}

int StatusPane::TextWidth(const QString& text) const {
  return fontMetrics().horizontalAdvance(text) + 2 * kPadding;
}

QSize StatusPane::sizeHint() const {
  return {std::max(TextWidth(m_strWidthFrom), TextWidth(text())), QLabel::sizeHint().height()};
}

QSize StatusPane::minimumSizeHint() const {
  return {std::min(TextWidth(kLeastText), sizeHint().width()), QLabel::minimumSizeHint().height()};
}

bool StatusPane::IsCut() const { return TextWidth(text()) > width(); }

void StatusPane::UpdateToolTip() { setToolTip(IsCut() ? text() : QString()); }

void StatusPane::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateToolTip();
}

void StatusPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect room = contentsRect().adjusted(kPadding, 0, -kPadding, 0);
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                        shown, foregroundRole());
}
