#include "ui/preview_pane.h"

#include <QFontMetrics>

#include "exchange/database_exchange.h"
#include "model/bib_database.h"
#include "ui/qt_text.h"

std::optional<exchange::FormattedReference> CurrentReference(const CBibDatabase& db) {
  const std::optional<exchange::ExchangeRecord> record = exchange::WorkingExchangeRecord(db);
  if (!record) return std::nullopt;
  return exchange::FormatReference(*record);
}

PreviewPane::PreviewPane(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("previewPane"));
  setOpenLinks(false);
  setWhatsThis(QStringLiteral("The current record as a reference list shows it."));
  // Room for a reference of four lines; the list or form above keeps the rest.
  setMaximumHeight(fontMetrics().lineSpacing() * 5 + 2 * frameWidth() + 8);
}

void PreviewPane::Follow(const CBibDatabase& db) {
  const std::optional<exchange::FormattedReference> reference = CurrentReference(db);
  const std::string html = reference ? reference->html : std::string();
  if (m_shownHtml == html) return;
  m_shownHtml = html;
  if (reference)
    setHtml(ToQString(html));
  else
    setPlainText(QStringLiteral("(The current record is empty.)"));
}
