#include "ui/dialog_units.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>

DialogUnits::DialogUnits(const QFont& font) {
  // The average over the letters, not the font's own average width: that
  // one includes digits and punctuation and differs widely between fonts.
  const QFontMetricsF metrics(font);
  static const QString letters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  m_averageWidth = metrics.horizontalAdvance(letters) / letters.size();
  m_nFontHeight = static_cast<int>(std::ceil(metrics.height()));
}

int DialogUnits::X(int units) const {
  return static_cast<int>(std::lround(units * m_averageWidth / 4.0));
}

int DialogUnits::Y(int units) const {
  return static_cast<int>(std::lround(units * m_nFontHeight / 8.0));
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return QRect(X(x), Y(y), X(width), Y(height));
}
