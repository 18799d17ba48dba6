#pragma once

#include <QString>

/// A path as the recently used file list shows it: whole when it has at
/// most maxLength characters; otherwise its first folder, "...", and as many
/// of its last parts as fit ("/home/.../papers/refs.bib"); the file name
/// alone when not even that fits.
QString AbbreviatedPath(const QString& path, int maxLength = 30);
