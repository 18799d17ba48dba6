/*
 * Shows the current record as BibTeX text in a plain editor and stores the edited text when it is
 * left. ShowWorkingRecord fills the editor and keeps the same string in m_strShown; Leave compares
 * the two, then parses a changed text and stores it as one step. Moving to another record and
 * saving both go through Leave first and stop there when the text does not read. The error bar
 * above the editor then says why, until a later Leave succeeds or the changes are discarded.
 */
#include "ui/record_source_view.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/litmark_doc.h"
#include "bibtex/bib_writer.h"
#include "bibtex/record_source.h"
#include "model/bib_database.h"
#include "ui/command_ids.h"
#include "ui/qt_text.h"

namespace {

// The editor works with line feeds; the document's own line break (CR LF
// for some files) comes back when the text is read.
QString ShownText(const std::string& text) {
  // The editor's toPlainText parts lines with a line feed alone, so without this an untouched CR
  // LF record would look edited to Leave.
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

// The layout makes the label and the button children of m_pErrorBar, so hiding or showing the bar
// covers both.
RecordSourceView::RecordSourceView(CLitmarkDoc& document, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_pMessage(new QLabel(this)),
      m_pDiscard(new QPushButton(QStringLiteral("&Discard changes"), this)),
      m_pErrorBar(new QWidget(this)),
      m_pEditor(new QPlainTextEdit(this)) {
  auto* bar = new QHBoxLayout(m_pErrorBar);
  bar->setContentsMargins(6, 4, 6, 4);
  m_pMessage->setWordWrap(true);
  m_pMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_pMessage->setStyleSheet(QStringLiteral("color: #a00000;"));
  bar->addWidget(m_pMessage, 1);
  bar->addWidget(m_pDiscard);
  m_pDiscard->setToolTip(QStringLiteral("Drop the text typed and show the record as it is stored"));
  connect(m_pDiscard, &QPushButton::clicked, this, &RecordSourceView::DiscardChanges);
  m_pErrorBar->hide();

  m_pEditor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The writer indents each field with a tab: four blanks wide, not the
  // editor's default of several words.
  m_pEditor->setTabStopDistance(
      QFontMetricsF(m_pEditor->font()).horizontalAdvance(QLatin1Char(' ')) * 4);
  m_pEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_pEditor->setWhatsThis(QStringLiteral(
      "The current record as BibTeX text. Edit it as in the file: it is read back and stored "
      "when you go to another record, another view, or save."));
  m_pEditor->setAccessibleName(QStringLiteral("Record source"));
  // Keys go to the focused editor, not to this widget, so PgUp and PgDn have to be caught by
  // filtering the editor's events.
  m_pEditor->installEventFilter(this);
  setFocusProxy(m_pEditor);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pErrorBar);
  layout->addWidget(m_pEditor, 1);
}

QString RecordSourceView::Message() const {
  // isHidden asks about the bar alone; isVisible would also be false while the whole view is off
  // screen, and a standing message would be missed.
  return m_pErrorBar->isHidden() ? QString() : m_pMessage->text();
}

void RecordSourceView::ShowWorkingRecord() {
  ClearError();
  // The editor gets the very string kept here, so equal text later means there is nothing to
  // store. setPlainText also clears the undo history, so Undo cannot bring back the text of a
  // record shown earlier.
  m_strShown = ShownText(RecordSourceText(m_document.m_records));
  m_pEditor->setPlainText(m_strShown);
  m_pEditor->moveCursor(QTextCursor::Start);
}

bool RecordSourceView::Leave() {
  const QString typed = m_pEditor->toPlainText();
  // Contents are compared, so text typed and then taken back counts as unchanged.
  if (typed == m_strShown) {
    ClearError();
    return true;
  }
  CBibDatabase& db = m_document.m_records;
  const std::string text = db.WithLineBreaks(ToStdString(typed));
  const RecordSourceRead read = ReadRecordSource(db, text, !db.m_work.m_strExtra.empty());
  if (!read.record) {
    const RecordSourceError& error = read.error;
    // Turns a byte offset in the parsed text into an editor position: the prefix becomes UTF-16
    // units and loses its carriage returns, which the editor does not have. With CR LF breaks, an
    // offset of 11 after "@misc{a,", a break and a tab (8 + 2 + 1 bytes) gives position 10.
    const int position =
        static_cast<int>(ToQString(text.substr(0, error.offset)).remove(QLatin1Char('\r')).size());
    ShowError(QStringLiteral("Line %1, column %2: %3")
                  .arg(error.line)
                  .arg(error.column)
                  .arg(ToQString(error.message)),
              position);
    return false;
  }
  const std::string before = RecordSourceText(db);
  CBibRecord record = *read.record;
  // The parsed record replaces the working one whole, so the working record's marks are carried
  // over here or they would be lost.
  record.m_bSelected = db.m_work.m_bSelected;
  record.m_bWasSelected = db.m_work.m_bWasSelected;
  // Opened before m_work changes and finished after the store, so that the whole replacement falls
  // within one step.
  StepRecorder step(m_document, StepScope::kCurrentRecord, "Edit record source");
  db.m_work = std::move(record);
  db.SyncTypes();
  db.StoreRecordCheckingKey();
  step.Finish();
  // Other views are updated only when the record's text really differs. This one is refilled
  // either way, so that the editor and m_strShown hold the stored form.
  if (RecordSourceText(db) != before) m_document.UpdateAllViews(nullptr);
  ShowWorkingRecord();
  return true;
}

void RecordSourceView::DiscardChanges() {
  m_document.m_records.LoadRecord(true);
  ShowWorkingRecord();
  m_pEditor->setFocus();
}

void RecordSourceView::ShowError(const QString& message, int position) {
  m_pMessage->setText(message);
  m_pErrorBar->show();
  QTextCursor cursor = m_pEditor->textCursor();
  // characterCount includes the closing paragraph mark, so the last valid position is one less: 3
  // for "abc", 0 for an empty text. setPosition would not move the caret to a position beyond it.
  cursor.setPosition(
      std::min(position, static_cast<int>(m_pEditor->document()->characterCount() - 1)));
  m_pEditor->setTextCursor(cursor);
  m_pEditor->ensureCursorVisible();
  m_pEditor->setFocus();
}

void RecordSourceView::ClearError() {
  m_pErrorBar->hide();
  m_pMessage->clear();
}

void RecordSourceView::MoveTo(void (*go)(CLitmarkDoc& document)) {
  // The typed text belongs to the record shown, so it has to be stored before go makes another one
  // current.
  if (!Leave()) return;
  go(m_document);
  ShowWorkingRecord();
}

void RecordSourceView::Save(bool saveAs) {
  if (!Leave()) return;  // the message says what keeps the record from being stored
  // A save that fails has said why; the source shows the record either way.
  if (saveAs)
    static_cast<void>(m_document.SaveDocumentAs());
  else
    static_cast<void>(m_document.SaveDocument());
  ShowWorkingRecord();
}

bool RecordSourceView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pEditor && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // With Shift or Ctrl held the keys still reach the editor and keep their usual use there.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      // As in the form, PgDn and PgUp go to the next and previous record.
      if (key->key() == Qt::Key_PageDown) {
        MoveTo([](CLitmarkDoc& d) { d.m_records.GoNext(true); });
        return true;
      }
      if (key->key() == Qt::Key_PageUp) {
        MoveTo([](CLitmarkDoc& d) { d.m_records.GoPrev(true); });
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool RecordSourceView::QueryCommand(int id, CommandState& state) {
  // The result tells whether the view knows the command, and state whether it can run now; a
  // disabled command therefore still returns true.
  state = CommandState{};
  const CBibDatabase& db = m_document.m_records;
  switch (id) {
    case cmd::NextRecord:
    case cmd::LastRecord:
      state.enabled = !db.IsLast();
      return true;
    case cmd::PrevRecord:
    case cmd::FirstRecord:
      state.enabled = !db.IsFirst();
      return true;
    case cmd::EditUndo:
      // Undo and redo here take back typing in the editor, not the steps recorded on the document.
      state.enabled = m_pEditor->document()->isUndoAvailable();
      return true;
    case cmd::EditRedo:
      state.enabled = m_pEditor->document()->isRedoAvailable();
      return true;
    case cmd::FileSave:
    case cmd::FileSaveAs:
    case cmd::UpdateRecord:
    case cmd::RecordRestore:
    case cmd::EditCopy:
    case cmd::EditCut:
    case cmd::EditPaste:
      return true;
    // The form's commands, and those that work on records the form shows:
    // the text has to be left first.
    case cmd::Find:
    case cmd::SelectRecord:
    case cmd::RecordSort:
    case cmd::RecordAdd:
    case cmd::RecordInsert:
    case cmd::RecordCut:
    case cmd::RecordCopy:
    case cmd::EditField:
    case cmd::EditAddField:
    case cmd::EditLabels:
    case cmd::NextField:
    case cmd::PrevField:
      state.enabled = false;
      return true;
    default:
      return false;
  }
}

void RecordSourceView::ExecuteCommand(int id) {
  switch (id) {
    case cmd::NextRecord:
      MoveTo([](CLitmarkDoc& d) { d.m_records.GoNext(true); });
      break;
    case cmd::PrevRecord:
      MoveTo([](CLitmarkDoc& d) { d.m_records.GoPrev(true); });
      break;
    case cmd::FirstRecord:
      MoveTo([](CLitmarkDoc& d) { d.m_records.GoFirst(true); });
      break;
    case cmd::LastRecord:
      MoveTo([](CLitmarkDoc& d) { d.m_records.GoLast(true); });
      break;
    case cmd::FileSave:
      Save(false);
      break;
    case cmd::FileSaveAs:
      Save(true);
      break;
    case cmd::UpdateRecord:
      // The result can be dropped, as a failing Leave has already shown its message.
      static_cast<void>(Leave());
      break;
    case cmd::RecordRestore:
      DiscardChanges();
      break;
    case cmd::EditCopy:
      m_pEditor->copy();
      break;
    case cmd::EditCut:
      m_pEditor->cut();
      break;
    case cmd::EditPaste:
      m_pEditor->paste();
      break;
    case cmd::EditUndo:
      m_pEditor->undo();
      break;
    case cmd::EditRedo:
      m_pEditor->redo();
      break;
    default:
      break;
  }
}
