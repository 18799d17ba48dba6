#pragma once

#include <QRect>

class QFont;

/// Dialog units of a font turned into pixels: a horizontal unit is a quarter
/// of the font's average character width, a vertical unit an eighth of its
/// height. Every form laid out in dialog units goes through this, so a
/// change of the desktop font scales all of them alike.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;

 private:
  double m_averageWidth;
  int m_nFontHeight;
};
