/*
 * Keeps a text pane in step with the current record of a database. Follow reads the style setting
 * on each call and either formats the record at once in the built-in style or hands it to a
 * background job, whose callback puts the result into the pane later. Two remembered strings keep
 * repeated calls cheap: the HTML last shown and the request last typeset.
 */
#include "ui/preview_pane.h"

#include <QFontMetrics>

#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "exchange/bst_preview.h"
#include "exchange/database_exchange.h"
#include "model/bib_database.h"
#include "ui/bst_preview_job.h"
#include "ui/qt_text.h"

namespace {

constexpr char kEmptyRecord[] = "(The current record is empty.)";

}  // namespace

std::optional<exchange::FormattedReference> CurrentReference(const CBibDatabase& db) {
  const std::optional<exchange::ExchangeRecord> record = exchange::WorkingExchangeRecord(db);
  if (!record) return std::nullopt;
  return exchange::FormatReference(*record);
}

PreviewPane::PreviewPane(const CSettingsFile& settings, QWidget* parent)
    : QTextBrowser(parent), m_settings(settings) {
  setObjectName(QStringLiteral("previewPane"));
  setOpenLinks(false);
  setWhatsThis(QStringLiteral(
      "The current record as a reference list shows it: in the built-in style, or as bibtex "
      "typesets it with the style chosen under Edit > Options."));
  // Room for a reference of four lines; the list or form above keeps the rest.
  setMaximumHeight(fontMetrics().lineSpacing() * 5 + 2 * frameWidth() + 8);
}

PreviewPane::~PreviewPane() = default;

bool PreviewPane::Typesetting() const { return m_pJob && m_pJob->Running(); }

void PreviewPane::Show(const std::string& html) {
  if (m_shownHtml == html) return;
  m_shownHtml = html;
  setHtml(ToQString(html));
}

void PreviewPane::Follow(const CBibDatabase& db) {
  const std::string style = settings::Get(m_settings, settings::kPreviewStyle);
  if (!style.empty()) {
    FollowStyle(db, style);
    return;
  }
  // Forgets the last request, because the pane is about to show something else: choosing the same
  // style again must typeset the record anew.
  m_typeset.reset();
  if (m_pJob) m_pJob->Cancel();  // the built-in style needs no run under way
  const std::optional<exchange::FormattedReference> reference = CurrentReference(db);
  if (!reference) {
    // The empty string stands for the empty-record message, so repeated calls set the plain text
    // once and a later reference still differs from it.
    if (m_shownHtml == std::string()) return;
    m_shownHtml = std::string();
    setPlainText(QString::fromLatin1(kEmptyRecord));
    return;
  }
  Show(reference->html);
}

void PreviewPane::FollowStyle(const CBibDatabase& db, const std::string& style) {
  const std::optional<exchange::ExchangeRecord> record = exchange::WorkingExchangeRecord(db);
  if (!record) {
    m_typeset.reset();
    if (m_shownHtml == std::string()) return;
    m_shownHtml = std::string();
    setPlainText(QString::fromLatin1(kEmptyRecord));
    return;
  }
  // Style and record text together form the request, so a change of either one starts a new run.
  const std::string request = style + '\n' + exchange::BstRunFor(*record, style).bib;
  // The request is stored before the run starts, so calls made while it is under way return here
  // instead of starting it again.
  if (m_typeset == request) return;
  m_typeset = request;
  if (!m_pJob) m_pJob = new BstPreviewJob(this);
  // What was shown stays until bibtex is done, so that moving through the
  // records does not flicker; the first run says what it waits for.
  if (!m_shownHtml || m_shownHtml->empty())
    Show("<p style=\"color:#666666\">Typesetting the record with the style \"" +
         exchange::HtmlEscaped(style) + "\"\xE2\x80\xA6</p>");
  m_pJob->Start(*record, ToQString(style),
                [this](const QString& html) { Show(ToStdString(html)); });
}
