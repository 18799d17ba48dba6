#include "ui/dialog_units.h"

#include <QString>

int DialogUnitsToPixelsX(const QFontMetrics& metrics, int units) {
  // The average width the desktop's dialog units are measured in: that of
  // the 52 Latin letters, rounded.
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int average = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
  return (units * average + 2) / 4;
}

int DialogUnits::Y(int units) const { return (units * m_metrics.height() + 4) / 8; }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return QRect(X(x), Y(y), X(width), Y(height));
}
