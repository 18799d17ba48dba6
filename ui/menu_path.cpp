/*
 * Shortens a path to a length limit by keeping its root end and its last parts and dropping whole
 * folders between them.
 */
#include "ui/menu_path.h"

#include <QStringList>

QString AbbreviatedPath(const QString& path, int maxLength) {
  if (path.size() <= maxLength) return path;
  const QChar separator = QLatin1Char('/');
  const QStringList parts = path.split(separator);
  if (parts.size() < 2) return path;
  const QString fileName = parts.last();
  // The head keeps the root: "" and "home" for "/home/...", "docs" for "docs/...".
  const int headParts = parts.first().isEmpty() ? 2 : 1;
  if (parts.size() <= headParts + 1) return fileName;
  const QString head = parts.mid(0, headParts).join(separator) + separator +
                       QStringLiteral("...");
  QString tail = separator + fileName;
  if (head.size() + tail.size() > maxLength) return fileName;
  // Adds folders leftwards while they fit: at limit 30, "/home/user/work/papers/refs.bib" (31)
  // becomes "/home/.../work/papers/refs.bib", exactly 30.
  for (qsizetype i = parts.size() - 2; i >= headParts; --i) {
    const QString longer = separator + parts[i] + tail;
    if (head.size() + longer.size() > maxLength) break;
    tail = longer;
  }
  return head + tail;
}
