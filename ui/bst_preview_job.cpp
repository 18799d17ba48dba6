/*
 * Typesets a record by running bibtex on files written to a temporary folder and handing the
 * resulting HTML, or a message, to a callback. Start prepares the folder and launches the process;
 * from there the run ends in OnFinished, in the timeout or in Cancel. The process pointer, the
 * folder and the stored callback belong to one run and are cleared together. Both reporting ends
 * move the callback out and clear that state before calling it, so the callback finds the job idle
 * and may start another run.
 */
#include "ui/bst_preview_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "exchange/bst_preview.h"
#include "ui/qt_text.h"

namespace {

// The text is escaped here, so a "<" in a style name or path shows as itself. Callers pass plain
// text and add tags only afterwards.
QString Message(const QString& text) {
  return QStringLiteral("<p style=\"color:#b00020\">%1</p>").arg(text.toHtmlEscaped());
}

// True only when the file opened and took the full length of text; an error or a short write gives
// false. Empty text succeeds, since 0 bytes of 0 were written.
bool WriteText(const QString& path, const std::string& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(text.data(), static_cast<qint64>(text.size())) ==
             static_cast<qint64>(text.size());
}

}  // namespace

BstPreviewJob::BstPreviewJob(QObject* parent) : QObject(parent), m_pTimer(new QTimer(this)) {
  m_pTimer->setSingleShot(true);
  connect(m_pTimer, &QTimer::timeout, this, [this] {
    // Cancel clears m_done, so the callback must be taken out first or the timeout would go
    // unreported.
    const Done done = std::move(m_done);
    const QString style = m_strStyle;
    Cancel();
    if (done)
      done(Message(QStringLiteral(
                       "bibtex did not finish the style \"%1\" within %2 seconds and was stopped.")
                       .arg(style)
                       .arg(kTimeoutSeconds)));
  });
}

BstPreviewJob::~BstPreviewJob() { Cancel(); }

bool BstPreviewJob::Running() const { return m_pProcess != nullptr; }

void BstPreviewJob::Cancel() {
  m_pTimer->stop();
  m_done = nullptr;
  if (m_pProcess) {
    // Waiting for the killed process can emit finished at once. Cutting the connections first
    // keeps OnFinished from running in the middle of this and reporting an abandoned run.
    m_pProcess->disconnect(this);
    m_pProcess->kill();
    m_pProcess->waitForFinished(1000);  // a killed bibtex ends at once; its folder goes next
    delete m_pProcess;
    m_pProcess = nullptr;
  }
  m_pFolder.reset();
}

void BstPreviewJob::Start(const exchange::ExchangeRecord& record, const QString& style, Done done) {
  Cancel();
  m_strStyle = style;
  const QString bibtex = QStandardPaths::findExecutable(QStringLiteral("bibtex"));
  if (bibtex.isEmpty()) {
    // Until m_done is set further down, failures go straight to the parameter, before Start
    // returns. No process exists yet, so Running is false then.
    done(Message(
        QStringLiteral("bibtex was not found on the PATH, so the record cannot be shown in the "
                       "style \"%1\". Install BibTeX, or choose the built-in style under "
                       "Edit > Options.")
            .arg(style)));
    return;
  }
  m_pFolder = std::make_unique<QTemporaryDir>();
  if (!m_pFolder->isValid()) {
    const QString why = m_pFolder->errorString();
    m_pFolder.reset();
    done(Message(QStringLiteral("No temporary folder for bibtex could be made: %1.").arg(why)));
    return;
  }
  // A style given as a file is copied beside the run, where bibtex looks
  // first; a name is found in the TeX installation.
  QString styleName = style;
  // The name "abbrv" passes through unchanged, while "/styles/my.style.bst" is copied into the
  // folder as "my.style.bst" and named "my.style" to bibtex.
  if (style.endsWith(QStringLiteral(".bst"), Qt::CaseInsensitive) ||
      style.contains(QLatin1Char('/'))) {
    const QFileInfo file(style);
    styleName = file.completeBaseName();
    if (!file.isFile() || !QFile::copy(file.absoluteFilePath(),
                                       m_pFolder->filePath(styleName + QStringLiteral(".bst")))) {
      m_pFolder.reset();
      done(Message(QStringLiteral("The style file %1 could not be read.")
                       .arg(QDir::toNativeSeparators(style))));
      return;
    }
  }
  const exchange::BstRunFiles files = exchange::BstRunFor(record, ToStdString(styleName));
  const QString name = ToQString(exchange::kBstRunName);
  if (!WriteText(m_pFolder->filePath(name + QStringLiteral(".aux")), files.aux) ||
      !WriteText(m_pFolder->filePath(name + QStringLiteral(".bib")), files.bib)) {
    m_pFolder.reset();
    done(Message(
        QStringLiteral("The files for bibtex could not be written in the temporary folder.")));
    return;
  }
  m_done = std::move(done);
  m_pProcess = new QProcess(this);
  // bibtex is given only a bare run name, so it must start in the folder that holds the .aux file;
  // the .bbl read later is written there too.
  m_pProcess->setWorkingDirectory(m_pFolder->path());
  m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
  connect(m_pProcess, &QProcess::finished, this, &BstPreviewJob::OnFinished);
  // A process that fails to start never emits finished, so that one error is passed on by hand. A
  // crash does emit finished and needs nothing here.
  connect(m_pProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) OnFinished();
  });
  // Started before the process, so that a start failure reported from within start still finds the
  // timer running and stops it.
  m_pTimer->start(kTimeoutSeconds * 1000);
  m_pProcess->start(bibtex, {name});
}

void BstPreviewJob::OnFinished() {
  if (!m_pProcess) return;
  m_pTimer->stop();
  // The output, the error state and the .bbl are all read before the process and the folder are
  // given up below. The exit code is not consulted: what the .bbl holds decides, and one that
  // cannot be opened counts as empty.
  const std::string output = m_pProcess->readAll().toStdString();
  const bool started = m_pProcess->error() != QProcess::FailedToStart;
  QFile bblFile(m_pFolder->filePath(ToQString(exchange::kBstRunName) + QStringLiteral(".bbl")));
  const std::string bbl =
      bblFile.open(QIODevice::ReadOnly) ? bblFile.readAll().toStdString() : std::string();
  const Done done = std::move(m_done);
  const QString style = m_strStyle;
  m_pProcess->disconnect(this);
  // A signal of this very process may be on the call stack, so it is deleted later from the event
  // loop and not here.
  m_pProcess->deleteLater();
  m_pProcess = nullptr;
  m_pFolder.reset();
  if (!done) return;

  const std::vector<exchange::TextRun> runs = exchange::BblRuns(bbl);
  const QString complaints = ToQString(exchange::BibtexComplaints(output));
  // Tested before the empty result, because a process that never started leaves no .bbl either and
  // deserves its own message.
  if (!started) {
    done(Message(QStringLiteral("bibtex could not be started.")));
    return;
  }
  if (runs.empty()) {
    QString why =
        QStringLiteral("bibtex could not typeset the record with the style \"%1\".").arg(style);
    if (!complaints.isEmpty()) why += QLatin1Char('\n') + complaints;
    // Line breaks become tags only after Message has escaped the text; the other way round the
    // tags would be shown as text.
    done(Message(why).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    return;
  }
  QString html =
      ToQString(exchange::RunsAsHtml(runs)).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  // The style's warnings (a field it needs is empty) are worth seeing
  // beside what it made of the record.
  if (!complaints.isEmpty())
    html += QStringLiteral("<p style=\"color:#666666\">%1</p>")
                .arg(complaints.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
  done(html);
}
