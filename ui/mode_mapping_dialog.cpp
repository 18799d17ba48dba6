/*
 * Shows a finished mapping plan as a flat list and leaves the decision to the user. The
 * constructor turns each record's mapping into text through ChangeLines and adds one row per line.
 * The plan is only read; the caller learns the answer from the dialog's result and applies the
 * change itself.
 */
#include "ui/mode_mapping_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace {

// These values are column positions, so they must match the order of the header labels and the
// column count set in the constructor.
enum Column { kRecordColumn, kKeyColumn, kChangeColumn };

/// The preview's lines of one record: its type first when it changes.
QStringList ChangeLines(const ModeMapping& mapping) {
  // A mapping that keeps the type and has no field changes gives an empty list, so its record gets
  // no row at all.
  QStringList lines;
  if (mapping.toType != mapping.fromType)
    lines.append(ToQString("@" + mapping.fromType + " -> @" + mapping.toType));
  for (const PlannedChange& change : mapping.changes)
    lines.append(ToQString(DescribeChange(change)));
  return lines;
}

}  // namespace

CModeMappingDlg::CModeMappingDlg(const std::vector<RecordMapping>& plan, const QString& intro,
                                 const QString& okText, QWidget* parent)
    : QDialog(parent),
      m_pLines(new QTreeWidget(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setWindowTitle(QStringLiteral("Fields Between BibTeX and biblatex"));
  auto* label = new QLabel(intro, this);
  label->setWordWrap(true);
  m_pLines->setColumnCount(3);
  m_pLines->setHeaderLabels(
      {QStringLiteral("Record"), QStringLiteral("Key"), QStringLiteral("Change")});
  m_pLines->setRootIsDecorated(false);
  m_pLines->setUniformRowHeights(true);
  m_pLines->header()->setStretchLastSection(true);
  for (const RecordMapping& record : plan) {
    bool first = true;
    for (const QString& line : ChangeLines(record.mapping)) {
      // Passing the tree as parent appends the row and gives the tree ownership of it.
      auto* item = new QTreeWidgetItem(m_pLines);
      if (first) {
        // Number and key stand only on a record's first line, so the blank cells below show which
        // lines belong together. The number counts from 1: index 0 shows as 1.
        item->setText(kRecordColumn, QString::number(record.index + 1));
        item->setText(kKeyColumn, ToQString(record.key));
      }
      item->setText(kChangeColumn, line);
      first = false;
    }
  }
  m_pLines->setColumnWidth(kRecordColumn, 60);
  m_pLines->setColumnWidth(kKeyColumn, 140);
  OkButton()->setText(okText);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(m_pLines, 1);
  layout->addWidget(m_pButtons);
  resize(600, 400);
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // With the focus on OK, the space bar confirms without a click.
  OkButton()->setFocus();
}

CModeMappingDlg::~CModeMappingDlg() = default;

// The button belongs to the button box, which is created with an OK button in the constructor's
// initializer list, so the lookup works from the constructor's body on.
QPushButton* CModeMappingDlg::OkButton() const { return m_pButtons->button(QDialogButtonBox::Ok); }
