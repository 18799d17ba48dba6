/*
 * Paints an item in two passes: the style draws it without its text, then the text is drawn
 * separately with a QTextOption, which carries the tab stop distance.
 */
#include "ui/tab_stop_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

TabStopDelegate::TabStopDelegate(qreal tabStopPixels, QObject* parent)
    : QStyledItemDelegate(parent), m_tabStop(tabStopPixels) {}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // Taken before the clear below, since the second pass still needs the text.
  const QString text = item.text;
  item.text.clear();  // the style draws the background and the focus only
  const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
  QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
  textOption.setTabStopDistance(m_tabStop);
  // Keeps the text on one line; whatever runs past the text rectangle is cut off by the clip.
  textOption.setWrapMode(QTextOption::NoWrap);
  const QPalette::ColorRole role =
      item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
  // The view's painter is shared, so pen, font and clip must not leak out.
  painter->save();
  painter->setPen(item.palette.color(role));
  painter->setFont(item.font);
  painter->setClipRect(textRect);
  painter->drawText(QRectF(textRect).adjusted(2, 0, 0, 0), text, textOption);
  painter->restore();
}
