#pragma once

#include <QStyledItemDelegate>

/// Draws an item view's texts with their tab characters expanded to tab
/// stops a fixed distance apart, as a list box of "name, tab, text" lines
/// shows them.
class TabStopDelegate final : public QStyledItemDelegate {
 public:
  TabStopDelegate(qreal tabStopPixels, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  qreal m_tabStop;
};
