#pragma once

#include <QRect>

class QFont;

/// Dialog units of a font in pixels, so that sizes given in dialog units
/// follow the font: horizontal ones a quarter of the font's average
/// character width, vertical ones an eighth of the font's height. Every
/// form laid out in dialog units goes through this, so a change of the
/// desktop font scales all of them alike.
///
/// The font is measured once: laying out a form again (at every record)
/// must not shape text only to find the same widths.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const { return (units * m_nAverageWidth + 2) / 4; }
  int Y(int units) const { return (units * m_nHeight + 4) / 8; }
  QRect Rect(int x, int y, int width, int height) const;

 private:
  int m_nAverageWidth;
  int m_nHeight;
};
