/*
 * Shows the working record of the database as a scrolling form of key, type and one row per field,
 * and routes commands to it. Row controls are made on first use and kept; DoDataExchange moves
 * text between them and the working record, LayoutFields places them, and RefreshFields shows or
 * hides rows to match the current type. The number of rows comes from the database's field names
 * each time, so a change of type needs both the exchange and the refresh. The m_focus state is
 * shared by the key, the type list and the rows, which carry their index into it.
 */
#include "ui/litmark_view.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <algorithm>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "model/bib_database.h"
#include "ui/command_ids.h"
#include "ui/key_suggestion.h"
#include "ui/main_frame.h"
#include "ui/qt_text.h"
#include "ui/record_key_commands.h"

namespace {

// Template positions, in dialog units.
constexpr int kEditLeft = 60;
constexpr int kFirstRowTop = 25;
constexpr int kRowHeight = 12;
constexpr int kLabelWidth = 58;
constexpr int kLabelHeight = 10;
// Lowers the label a little against the top of its edit, so that its text lines up with the first
// line.
constexpr int kLabelDrop = 2;
// Pixels, whatever the font.
constexpr int kRightMargin = 25;
constexpr int kRowGap = 5;

using FieldKind = CLitmarkView::FieldKind;

/// What a label's case tells, for its tool tip and the row's What's This.
QString KindDescription(FieldKind kind) {
  switch (kind) {
    case FieldKind::Required:
      return QStringLiteral("a required field of this entry type (its label is in capitals)");
    case FieldKind::Optional:
      return QStringLiteral("an optional field of this entry type (its label starts with a capital)");
    case FieldKind::Other:
      break;
  }
  return QStringLiteral(
      "a field that the standard BibTeX styles do not print: a note of your own, a field "
      "added with Add Field, or one BibTeX reads for itself, such as key and crossref (its "
      "label is in lower case)");
}

}  // namespace

CLitmarkView::CLitmarkView(CLitmarkDoc& document, CMainFrame& frame, QWidget* parent)
    : QScrollArea(parent),
      m_pDatabase(&document.m_records),
      m_document(document),
      m_frame(frame),
      m_units(font()),
      m_pForm(new QWidget),
      m_runDialog(RunModalDialog) {
  m_focus.view = this;
  // Whatever runs next on the document ends the typing under way first.
  document.History().SetPendingEditsHook([this] { EndTypingRun(); });
  setWidget(m_pForm);  // the scroll area owns the form
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);

  // The labels' mnemonics reach the key and the type list from the
  // keyboard; Tab goes from the key to the fields.
  auto* keyLabel = new QLabel(QStringLiteral("&Key"), m_pForm);
  keyLabel->setGeometry(m_units.Rect(60, 0, 20, 8));
  // Fields have indices from 0; the key takes -1 and the type list -2, so neither can be mistaken
  // for a row.
  auto* keyEdit = new FieldLineEdit(&m_focus, -1, m_pForm);
  keyEdit->setGeometry(m_units.Rect(60, 10, 138, 12));
  keyEdit->setWhatsThis(QStringLiteral(
      "The record's key: the name a LaTeX document cites it by, as in \\cite{key}. It may "
      "not hold blanks or any of the characters {}\",#%@\\=. A record without a key shows in grey "
      "the key Generate Keys would give it; Right arrow takes that key."));
  keyEdit->setAccessibleName(QStringLiteral("Key"));
  m_pKeyEdit = keyEdit;
  new KeySuggestion(*keyEdit);  // Right arrow takes the proposed key of a record without one
  keyLabel->setBuddy(keyEdit);
  auto* typeLabel = new QLabel(QStringLiteral("&Type"), m_pForm);
  typeLabel->setGeometry(m_units.Rect(202, 0, 30, 9));
  m_pTypeCombo = new CTypeCombo(&m_focus, -2, m_pForm);
  m_pTypeCombo->setGeometry(m_units.X(201), m_units.Y(9), m_units.X(79),
                            m_pTypeCombo->sizeHint().height());
  typeLabel->setBuddy(m_pTypeCombo);
  m_pTypeCombo->setMaxVisibleItems(15);
  m_pTypeCombo->setWhatsThis(QStringLiteral(
      "The record's entry type. Choosing another one carries every text to the field of "
      "the same name."));
  m_pForm->resize(width(), m_units.Y(kFirstRowTop));

  m_document.AddView(this);
}

CLitmarkView::~CLitmarkView() {
  // The hook captures this view, so it must not outlive it.
  m_document.History().SetPendingEditsHook(nullptr);
  m_document.RemoveView(this);
}

RecordFormFactory CLitmarkView::Factory() {
  return [](CLitmarkDoc& document, QWidget* parent) -> RecordFormView* {
    // The parent must already sit inside a main window, because the frame is found through its
    // window().
    auto* frame = qobject_cast<CMainFrame*>(parent->window());
    Q_ASSERT_X(frame, "CLitmarkView::Factory", "the form lives in the main window");
    return new CLitmarkView(document, *frame, parent);
  };
}

// ---------------------------------------------------------------------------
// Controls

CFieldEdit* CLitmarkView::FieldEdit(int row) const {
  // Null for a row out of range and also for one whose edit has not been made yet; Label and
  // NameCombo answer the same way.
  return row >= 0 && row < kRowCount ? m_rows[static_cast<std::size_t>(row)].edit : nullptr;
}

QLabel* CLitmarkView::Label(int row) const {
  return row >= 0 && row < kRowCount ? m_rows[static_cast<std::size_t>(row)].label : nullptr;
}

CTypeCombo* CLitmarkView::NameCombo(int row) const {
  return row >= 0 && row < kRowCount ? m_rows[static_cast<std::size_t>(row)].names : nullptr;
}

// Always yields an edit: the key stands in for the negative indices, the type list's included, and
// for rows without an edit.
CFieldEdit* CLitmarkView::Target(int index) const {
  if (index < 0) return m_pKeyEdit;
  CFieldEdit* edit = FieldEdit(index);
  return edit ? edit : m_pKeyEdit;
}

// Makes the row's edit on the first call and returns the same one later, so lines decides the kind
// of control only once. One line gives a line edit, 2 to 4 a text edit, and 5 or more a text edit
// whose scroll bar is always visible. The row must lie below kRowCount, which is not checked. A
// new edit stays hidden until RefreshFields shows it.
CFieldEdit& CLitmarkView::BindEdit(int row, int lines) {
  Row& r = m_rows[static_cast<std::size_t>(row)];
  if (r.edit) return *r.edit;
  if (lines > 1) {
    auto* edit = new FieldTextEdit(&m_focus, row, m_pForm);
    if (lines > 4) edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    r.edit = edit;
  } else {
    r.edit = new FieldLineEdit(&m_focus, row, m_pForm);
  }
  r.edit->Widget()->hide();
  return *r.edit;
}

QLabel& CLitmarkView::BindLabel(int row) {
  Row& r = m_rows[static_cast<std::size_t>(row)];
  if (!r.label) {
    r.label = new QLabel(m_pForm);
    r.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r.label->hide();
  }
  return *r.label;
}

CTypeCombo& CLitmarkView::BindNames(int row) {
  Row& r = m_rows[static_cast<std::size_t>(row)];
  // Made only when the edit-labels mode first needs it; the list is empty until FillLabelCombos
  // fills it.
  if (!r.names) {
    r.names = new CTypeCombo(&m_focus, row, m_pForm);
    r.names->setMaxVisibleItems(20);
    r.names->hide();
  }
  return *r.names;
}

int CLitmarkView::RowCount() const {
  // Counts up to the first empty field name, with kRowCount as the upper limit, so names after a
  // gap do not count.
  int n = 0;
  while (n < kRowCount && !m_pDatabase->FieldName(n).empty()) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Initial update, data exchange, layout

void CLitmarkView::OnInitialUpdate() {
  // Taken again from the document before anything reads it, since the exchange and the type list
  // below both work through this pointer.
  m_pDatabase = &m_document.m_records;
  DoDataExchange(false);
  FillTypeCombo();

  CLitmarkApp& app = m_frame.App();
  if (m_document.m_bNewDocument) {
    // A new document is edited in the form, whichever view showed the old one.
    m_document.m_bNewDocument = false;
    if (m_frame.IsListViewActive()) m_frame.SwitchToView(CMainFrame::kFormViewId);
  } else if (!app.m_strGoToText.empty()) {
    // Copied and cleared before the search, so that the text is searched for once and not again at
    // the next initial update.
    const std::string text = app.m_strGoToText;
    app.m_strGoToText.clear();
    m_document.GoToText(text);
  } else {
    m_frame.OnViewList();
  }
  OnRecordRestore();
}

// With save true the controls' texts go into the working record; with false the record's texts go
// into the controls. Either way the rows' controls, names and help are brought in line with the
// current type, and m_bExchanging stays true until the end.
void CLitmarkView::DoDataExchange(bool save) {
  m_bExchanging = true;
  CBibDatabase& db = *m_pDatabase;
  if (save)
    db.m_work.m_strKey = m_pKeyEdit->Value();
  else
    m_pKeyEdit->SetValue(db.m_work.m_strKey);
  // A record without a key shows the key Generate Keys would give it; the
  // key stays empty until the user types one or generates it.
  if (auto* keyEdit = dynamic_cast<QLineEdit*>(m_pKeyEdit); keyEdit && !save)
    keyEdit->setPlaceholderText(
        db.m_work.m_strKey.empty() ? ToQString(ProposedKey(db, m_document.Settings())) : QString());

  const int rows = RowCount();
  // Every row has a slot to take its text, also a field added to the type
  // since the record was loaded.
  while (db.m_work.FieldCount() < rows) db.m_work.SetField(db.m_work.FieldCount(), "");
  for (int j = 0; j < rows; ++j) {
    CFieldEdit& edit = BindEdit(j, FieldHeight(j));
    if (save)
      db.m_work.SetField(j, db.WithLineBreaks(edit.Value()));  // lines typed break as the file's
    else
      edit.SetValue(db.FieldValue(j));
    const QString name = ToQString(db.FieldName(j));
    if (edit.Widget()->accessibleName() != name) edit.Widget()->setAccessibleName(name);
    const QString help = RowHelp(j);
    edit.Widget()->setWhatsThis(help);
    if (m_bEditLabels) {
      BindNames(j).setWhatsThis(help);
    } else {
      QLabel& label = BindLabel(j);
      label.setText(ToQString(LabelText(j)));
      label.setToolTip(help);
      label.setWhatsThis(help);
    }
  }
  // Controls bound for the first time in the loop have no place yet, so the layout has to follow
  // it.
  LayoutFields();
  if (m_bEditLabels)
    for (int k = 0; k < rows; ++k) NameCombo(k)->setCurrentIndex(k);
  m_bExchanging = false;
}

int CLitmarkView::FieldHeight(int row) {
  Row& r = m_rows[static_cast<std::size_t>(row)];
  // Zero means not read yet. The height is then kept in the row, and the settings count rows from
  // 1, so row 0 reads entry 1.
  if (r.lines == 0) {
    r.lines = settings::FieldHeight(m_document.Settings(), row + 1);
  }
  return r.lines;
}

CLitmarkView::FieldKind CLitmarkView::KindOf(int row) const {
  // Without a type there are no kinds to consult, and every row counts as optional.
  if (!m_pDatabase->m_pTypes) return FieldKind::Optional;
  const std::string& kinds = m_pDatabase->m_pTypes->m_work.m_strExtra;
  // One letter per row. With "Ro", row 0 is required and row 1 optional; row 2 lies past the end,
  // gets 'i' and so counts as Other.
  const char kind =
      static_cast<std::size_t>(row) < kinds.size() ? kinds[static_cast<std::size_t>(row)] : 'i';
  if (kind == 'R' || kind == 'r') return FieldKind::Required;
  if (kind == 'O' || kind == 'o') return FieldKind::Optional;
  return FieldKind::Other;
}

std::string CLitmarkView::LabelText(int row) const {
  const QString name = ToQString(m_pDatabase->FieldName(row));
  // The field "author" reads "AUTHOR" when required, "Author" when optional and "author"
  // otherwise. Only the optional form keeps the case of the letters after the first.
  switch (KindOf(row)) {
    case FieldKind::Required: return ToStdString(name.toUpper());
    case FieldKind::Optional: return ToStdString(name.left(1).toUpper() + name.mid(1));
    case FieldKind::Other: break;
  }
  return ToStdString(name.toLower());
}

QString CLitmarkView::RowHelp(int row) const {
  // The help is rich text, so the name is escaped to keep a character such as < from being read as
  // markup. Both arguments go into one arg call, which leaves a "%2" inside a name alone.
  return QStringLiteral("<b>%1</b>: %2. Ctrl+E edits its text in a large box.")
      .arg(ToQString(m_pDatabase->FieldName(row)).toHtmlEscaped(), KindDescription(KindOf(row)));
}

int CLitmarkView::EditRightEdge() const { return width() - kRightMargin; }

// Stacks the rows from top to bottom, each as high as its number of lines. With a line height of
// 20 pixels, a row of 3 lines takes 60, and the next one starts 65 below its top because of the
// gap. Rows whose controls are not made yet still take up their space.
void CLitmarkView::LayoutFields() {
  const int right = EditRightEdge();
  const int left = m_units.X(kEditLeft);
  const int lineHeight = m_units.Y(kRowHeight);
  const int rows = RowCount();
  int top = m_units.Y(kFirstRowTop);
  for (int j = 0; j < rows; ++j) {
    const Row& r = m_rows[static_cast<std::size_t>(j)];
    const int height = FieldHeight(j) * lineHeight;
    // The edits are placed in both modes, so that rows first shown in the
    // edit-labels mode stand where they belong too.
    if (r.edit) r.edit->Widget()->setGeometry(left, top, std::max(0, right - left), height);
    if (!m_bEditLabels && r.label)
      r.label->setGeometry(0, top + m_units.Y(kLabelDrop), m_units.X(kLabelWidth),
                           m_units.Y(kLabelHeight));
    if (m_bEditLabels && r.names)
      r.names->setGeometry(0, top, m_units.X(kLabelWidth), r.names->sizeHint().height());
    top += height + kRowGap;
  }
  m_nLayoutBottom = top;
  SetScrollHeight(m_nLayoutBottom);
}

// The scroll area does not resize the form itself, so each change of height or width has to come
// through here. The form is as wide as the view, which has no horizontal scroll bar.
void CLitmarkView::SetScrollHeight(int height) {
  const QSize size(width(), height);
  if (m_pForm->size() != size) m_pForm->resize(size);
}

void CLitmarkView::FillTypeCombo() {
  m_pTypeCombo->clear();
  // With the labels "article", "" and "book", book becomes item 1 but carries the data 2.
  const std::vector<std::string>& labels = m_pDatabase->TypeLabels();
  // Item data keeps each item's type index, so a type without a label
  // shifts no other type.
  for (std::size_t k = 0; k < labels.size(); ++k)
    if (!labels[k].empty()) m_pTypeCombo->addItem(ToQString(labels[k]), static_cast<int>(k));
}

void CLitmarkView::SelectWorkingType() {
  // Looks the type up by item data, not position. A type that is not in the list gives -1, which
  // leaves nothing selected.
  m_pTypeCombo->setCurrentIndex(m_pTypeCombo->findData(m_pDatabase->m_work.m_nType));
}

void CLitmarkView::RefreshFields() {
  m_focus.undoAvailable = false;
  SelectWorkingType();
  const int n = RowCount();
  // Placed before they are shown, so that new rows do not appear at an old position first.
  LayoutFields();
  if (m_bEditLabels) FillLabelCombos();
  auto rowWidgets = [this](int j) {
    const Row& r = m_rows[static_cast<std::size_t>(j)];
    return std::pair<QWidget*, QWidget*>(r.edit ? r.edit->Widget() : nullptr,
                                         m_bEditLabels ? static_cast<QWidget*>(r.names)
                                                       : static_cast<QWidget*>(r.label));
  };
  // Only the difference from the rows shown so far is touched. Going from 5 rows to 8 shows rows
  // 5, 6 and 7; going from 8 to 5 takes the loop below and hides 7, 6 and 5. With equal counts
  // neither loop runs.
  for (int j = m_nVisibleRows; j < n; ++j) {
    auto [edit, side] = rowWidgets(j);
    if (edit) {
      m_rows[static_cast<std::size_t>(j)].edit->SetReadOnlyState(false);
      edit->show();
    }
    if (side) side->show();
  }
  for (int j = m_nVisibleRows - 1; j >= n; --j) {
    auto [edit, side] = rowWidgets(j);
    if (edit) {
      // A hidden row is also made read-only, and the loop above lifts that when the row returns.
      m_rows[static_cast<std::size_t>(j)].edit->SetReadOnlyState(true);
      edit->hide();
    }
    if (side) side->hide();
  }
  m_nVisibleRows = n;
  // The enabling follows the record shown now: the keys of the record
  // commands and of Undo work from the first key press on.
  m_frame.UpdateCommandStates();
}

// Gives each row a list of all the field names in row order, so item k is row k's own name and
// selecting index k shows it.
void CLitmarkView::FillLabelCombos() {
  const int n = RowCount();
  for (int k = 0; k < n; ++k) {
    CTypeCombo& names = BindNames(k);
    names.clear();
    for (int j = 0; j < n; ++j) names.addItem(ToQString(m_pDatabase->FieldName(j)));
  }
  // BindNames may just have made lists that an earlier layout could not place.
  LayoutFields();
  for (int k = 0; k < n; ++k) NameCombo(k)->setCurrentIndex(k);
}

void CLitmarkView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // Keeps the height and takes over only the new width.
  SetScrollHeight(m_pForm->height());  // the key and the type stay in view
  // The rows are bound in order, so without an edit in row 0 there is nothing to fit yet.
  if (!m_rows[0].edit) return;
  const int right = EditRightEdge();
  // Goes through all rows, not just the visible ones, so that hidden edits have the right width
  // when they return. Only the width changes; left, top and height stay as LayoutFields set them.
  for (const Row& r : m_rows) {
    if (!r.edit) continue;
    QWidget* edit = r.edit->Widget();
    const QRect place = edit->geometry();
    edit->setGeometry(place.left(), place.top(), std::max(0, right - place.left()),
                      place.height());
  }
}

void CLitmarkView::focusInEvent(QFocusEvent* event) {
  QScrollArea::focusInEvent(event);
  // The view passes focus on to the control that m_focus names as current, or to the key if that
  // is no row with an edit.
  Target(m_focus.current)->Widget()->setFocus(event->reason());
}

// Only repaints; the texts in the controls change through DoDataExchange.
void CLitmarkView::OnUpdate(DocumentView* /*sender*/) { m_pForm->update(); }

// ---------------------------------------------------------------------------
// Command route

bool CLitmarkView::QueryCommand(int id, CommandState& state) {
  // Returns true for the commands this view carries out and false for others. The state starts
  // from its defaults, and the long group of cases below leaves it so. A command added here needs
  // its case in ExecuteCommand too.
  state = CommandState{};
  switch (id) {
    case cmd::NextRecord:
    case cmd::LastRecord:
      // Moving forward ends at the last record, and moving back, in the next group, at the first.
      state.enabled = !m_pDatabase->IsLast();
      return true;
    case cmd::PrevRecord:
    case cmd::FirstRecord:
      state.enabled = !m_pDatabase->IsFirst();
      return true;
    case cmd::EditLabels:
      state.checked = m_bEditLabels;
      return true;
    case cmd::NextField:
    case cmd::PrevField:
    case cmd::UpdateRecord:
    case cmd::RecordRestore:
    case cmd::Find:
    case cmd::SelectRecord:
    case cmd::RecordSort:
    case cmd::FileSave:
    case cmd::FileSaveAs:
    case cmd::EditCopy:
    case cmd::EditCut:
    case cmd::EditPaste:
    case cmd::EditAddField:
    case cmd::EditField:
      return true;
    default:
      return false;
  }
}

// Does not ask QueryCommand whether the command is enabled; an id without a case is ignored.
void CLitmarkView::ExecuteCommand(int id) {
  switch (id) {
    case cmd::NextRecord: OnNextRecord(); break;
    case cmd::PrevRecord: OnPrevRecord(); break;
    case cmd::FirstRecord: OnFirstRecord(); break;
    case cmd::LastRecord: OnLastRecord(); break;
    case cmd::NextField: NextField(); break;
    case cmd::PrevField: PreviousField(); break;
    case cmd::UpdateRecord: OnRecordUpdate(); break;
    case cmd::RecordRestore:
      // The typing it drops was never a step: the file's state is the
      // history's again.
      OnRecordRestore();
      m_document.SetModifiedFlag(!m_document.History().IsAtSaved());
      break;
    case cmd::Find: OnFindRecord(); break;
    case cmd::SelectRecord: OnSelectRecord(); break;
    case cmd::RecordSort: OnSortRecords(); break;
    // The flag tells the two commands apart: false for Save, true for Save As.
    case cmd::FileSave: OnFileSave(false); break;
    case cmd::FileSaveAs: OnFileSave(true); break;
    case cmd::EditCopy: OnEditCopy(); break;
    case cmd::EditCut: OnEditCut(); break;
    case cmd::EditPaste:
      OnEditPaste();
      break;
    case cmd::EditLabels: OnEditLabels(); break;
    case cmd::EditAddField: OnAddField(); break;
    case cmd::EditField: OnEditField(); break;
    default: break;
  }
}
