/*
 * Carries text between the program's UTF-8 strings and the Qt clipboard, re-encoding it as
 * Windows-1252 bytes when it is placed as a citation.
 */
#include "ui/clipboard_text.h"

#include <QByteArray>
#include <QClipboard>
#include <QMimeData>
#include <algorithm>
#include <string_view>

#include "model/text.h"
#include "ui/qt_text.h"

QByteArray CitationBytes(const std::string& text) {
  std::string bytes;
  // The whole text is tried first; when that fails it is encoded one character at a time, so one
  // that does not fit costs a single "?".
  if (auto whole = text::Encode(text, text::Encoding::Windows1252())) {
    bytes = std::move(*whole);
  } else {
    std::string_view rest = text;
    while (!rest.empty()) {
      // Capped at what is left, so a sequence cut short at the end cannot reach past it.
      const std::size_t n =
          std::min(text::SequenceLength(static_cast<unsigned char>(rest.front())), rest.size());
      auto one = text::Encode(rest.substr(0, n), text::Encoding::Windows1252());
      bytes += one ? *one : std::string("?");
      rest.remove_prefix(n);
    }
  }
  QByteArray result(bytes.data(), static_cast<qsizetype>(bytes.size()));
  result.append('\0');
  return result;
}

void PutClipboardText(QClipboard& clipboard, const std::string& text, bool citation,
                      const QString& formatName) {
  auto* data = new QMimeData;
  if (citation)
    data->setData(formatName, CitationBytes(text));
  else
    data->setText(ToQString(text));
  clipboard.setMimeData(data);  // the clipboard owns the data from here on
}

std::string GetClipboardText(const QClipboard& clipboard) {
  return ToStdString(clipboard.text());
}
