/*
 * Answers the program's requests for messages, files, links and the wait cursor with Qt. Apart
 * from AskChoice, which needs buttons with texts of its own, the message boxes all run through
 * RunBox, and both file choosers through RunFileDialog. Each takes the parent that was set or,
 * without one, the active window; as the parent is a QPointer, a destroyed window counts as none.
 */
#include "ui/desktop_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include "ui/qt_text.h"

namespace {

const QString kCaption = QStringLiteral("Litmark");

QMessageBox::StandardButton RunBox(QWidget* parent, QMessageBox::Icon icon,
                                   const std::string& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, kCaption, ToQString(text), buttons,
                  parent ? parent : QApplication::activeWindow());
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtMessages::Warning(const std::string& text) {
  RunBox(m_parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessages::Message(const std::string& text) {
  RunBox(m_parent, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

// Enter answers Yes here, and whatever is not Yes counts as false.
bool QtMessages::AskYesNo(const std::string& text) {
  return RunBox(m_parent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes) == QMessageBox::Yes;
}

// Differs from AskYesNo only in its default button: Enter alone does not agree.
bool QtMessages::AskYesNoDefaultNo(const std::string& text) {
  return RunBox(m_parent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) == QMessageBox::Yes;
}

Messages::Answer QtMessages::AskYesNoCancel(const std::string& text) {
  switch (RunBox(m_parent, QMessageBox::Question, text,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:  // Cancel, and a box closed by its title bar
      return Answer::Cancel;
  }
}

Messages::Answer QtMessages::AskChoice(const std::string& text, const std::string& first,
                                      const std::string& second) {
  // data() is needed so that both arms of the conditional are plain widget pointers.
  QMessageBox box(QMessageBox::Question, kCaption, ToQString(text), QMessageBox::NoButton,
                  m_parent ? m_parent.data() : QApplication::activeWindow());
  QPushButton* firstButton = box.addButton(ToQString(first), QMessageBox::AcceptRole);
  QPushButton* secondButton = box.addButton(ToQString(second), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Enter, Escape and the title bar all end in Cancel, so neither choice is made by accident.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  // Compared by button, since exec() gives no standard button for those added with their own text.
  // Yes stands for the first choice and No for the second.
  if (box.clickedButton() == firstButton) return Answer::Yes;
  if (box.clickedButton() == secondButton) return Answer::No;
  return Answer::Cancel;
}

void QtMessages::SetStatusSink(std::function<void(const std::string&)> sink) {
  m_statusSink = std::move(sink);
  if (m_statusSink && !m_strPendingStatus.empty()) m_statusSink(m_strPendingStatus);
  // Cleared whether or not it was delivered, so that a sink set later does not get an old text.
  m_strPendingStatus.clear();
}

void QtMessages::Status(const std::string& text) {
  if (m_statusSink)
    m_statusSink(text);
  else
    m_strPendingStatus = text;
}

QString QtFileFilter(const std::string& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList filters;
  // Takes name and pattern in pairs; the empty parts of the closing "||" are already gone, and a
  // last name without a pattern is dropped. "Text|*.txt|All Files (*.*)|*.*||" has four parts and
  // gives "Text (*.txt);;All Files (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    QString pattern = parts[i + 1];
    if (pattern == QStringLiteral("*.*")) {
      pattern = QStringLiteral("*");
      name.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    }
    // A name that already has a parenthesis is taken to show its pattern and stays as it is;
    // otherwise the pattern is added.
    filters << (name.contains(QLatin1Char('(')) ? name : name + QStringLiteral(" (") + pattern +
                                                             QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

namespace {

std::optional<std::string> RunFileDialog(QWidget* parent, const FileChooser::Request& request,
                                         QFileDialog::AcceptMode mode) {
  QString title = ToQString(request.title);
  if (title.isEmpty())
    title = mode == QFileDialog::AcceptOpen ? QStringLiteral("Open") : QStringLiteral("Save As");
  QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title, ToQString(request.initialPath), QtFileFilter(request.filter));
  dialog.setAcceptMode(mode);
  // Saving must accept a name that does not exist yet, opening must not.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  QString suffix = ToQString(request.defaultSuffix);
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  // A name typed without an extension takes that of the file type chosen,
  // when the type has one extension of its own.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& filter) {
                     // "Text (*.txt)" gives the pattern "*.txt" and the suffix "txt". A type with
                     // several patterns, such as "(*.bib *.txt)", or with "(*)" leaves the suffix
                     // as it was. Without a parenthesis, open is -1 and the test below fails.
                     const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
                     const QString pattern = filter.mid(open + 1).chopped(1);
                     if (open >= 0 && pattern.startsWith(QStringLiteral("*.")) &&
                         !pattern.contains(QLatin1Char(' ')) && pattern != QStringLiteral("*.*"))
                       dialog.setDefaultSuffix(pattern.mid(2));
                   });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToStdString(dialog.selectedFiles().constFirst());
}

}  // namespace

std::optional<std::string> QtFileChooser::ChooseFileToOpen(const Request& request) {
  return RunFileDialog(m_parent, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileChooser::ChooseFileToSave(const Request& request) {
  return RunFileDialog(m_parent, request, QFileDialog::AcceptSave);
}

bool QtLinkOpener::OpenUrl(const std::string& url) {
  // Strict mode rejects a malformed address instead of repairing it; the desktop is then not asked
  // and the result is false.
  const QUrl link(ToQString(url), QUrl::StrictMode);
  return link.isValid() && QDesktopServices::openUrl(link);
}

bool QtLinkOpener::OpenFile(const std::string& path) {
  // fromLocalFile keeps characters such as # and % as part of the file name, where parsing the
  // path as an address would give them a meaning.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

// Qt stacks override cursors, so each Begin needs its own End; nested pairs show the wait cursor
// until the outermost End.
void QtWaitCursor::Begin() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtWaitCursor::End() { QApplication::restoreOverrideCursor(); }
