#pragma once

#include <QFontMetrics>
#include <QRect>

class QFont;

/// Horizontal dialog units (a quarter of the font's average character
/// width) in pixels, so that sizes given in dialog units follow the font.
int DialogUnitsToPixelsX(const QFontMetrics& metrics, int units);

/// Dialog units of a font in both directions: horizontal ones as above,
/// vertical ones an eighth of the font's height. Every form laid out in
/// dialog units goes through this, so a change of the desktop font scales
/// all of them alike.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) : m_metrics(font) {}

  int X(int units) const { return DialogUnitsToPixelsX(m_metrics, units); }
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;

 private:
  QFontMetrics m_metrics;
};
