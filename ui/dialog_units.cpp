#include "ui/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace {

// The average width the desktop's dialog units are measured in: that of the
// 52 Latin letters, rounded.
int AverageCharWidth(const QFontMetrics& metrics) {
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  m_nAverageWidth = AverageCharWidth(metrics);
  m_nHeight = metrics.height();
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return QRect(X(x), Y(y), X(width), Y(height));
}
