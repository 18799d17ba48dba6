#pragma once

class QFontMetrics;

/// Horizontal dialog units (a quarter of the font's average character
/// width) in pixels, so that sizes given in dialog units follow the font.
int DialogUnitsToPixelsX(const QFontMetrics& metrics, int units);
