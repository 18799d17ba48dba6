#pragma once

// The program's two operations on the desktop clipboard.

#include <QString>
#include <string>

class QByteArray;
class QClipboard;

/// Replaces the clipboard's contents with text (UTF-8). As plain text it is
/// offered as text; in the citation format it is offered only under the
/// format named formatName, as Windows-1252 bytes ended by a zero byte
/// (CitationBytes). Exactly one format is placed either way.
void PutClipboardText(QClipboard& clipboard, const std::string& text, bool citation,
                      const QString& formatName);

/// The clipboard's plain text (UTF-8); empty when it holds none.
std::string GetClipboardText(const QClipboard& clipboard);

/// text in Windows-1252 followed by a zero byte. A character that code page
/// cannot hold becomes "?", so the reader of the format sees where something
/// was lost rather than a wrong letter.
QByteArray CitationBytes(const std::string& text);
