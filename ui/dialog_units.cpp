#include "ui/dialog_units.h"

#include <QFontMetrics>
#include <QString>

int DialogUnitsToPixelsX(const QFontMetrics& metrics, int units) {
  // The average width the desktop's dialog units are measured in: that of
  // the 52 Latin letters, rounded.
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int average = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
  return (units * average + 2) / 4;
}
