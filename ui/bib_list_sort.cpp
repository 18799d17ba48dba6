// The record list's heading sort as a setting: every click is remembered in
// "Settings"/"Sort Columns", and every file opened is shown in that order.

#include "ui/bib_list.h"

#include <QHeaderView>
#include <algorithm>

#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "app/sort_columns.h"
#include "model/text.h"
#include "ui/qt_text.h"
#include "ui/record_table_model.h"

std::string CBibList::SortHeading(int column) const {
  std::string heading =
      ToStdString(m_pModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  if (heading.empty() && column == 0) heading = "Key";
  return heading;
}

void CBibList::RememberSortColumn(int column, bool descending) {
  const std::string heading = SortHeading(column);
  if (heading.empty()) return;  // a column without a heading cannot be found again
  CSettingsFile& file = m_document.Settings();
  const std::vector<SortColumn> columns = WithSortColumn(
      ParseSortColumns(settings::Get(file, settings::kSortColumns)), {heading, descending});
  if (!file.WriteProfileString(settings::kSortColumns.section, settings::kSortColumns.key,
                               FormatSortColumns(columns)))
    TellOfFailedSettingsWrite(file, m_document.GetMessages());
}

void CBibList::RestoreSortColumns() {
  const std::vector<SortColumn> columns =
      ParseSortColumns(settings::Get(m_document.Settings(), settings::kSortColumns));
  if (columns.empty()) return;
  CBibDatabase& db = *m_pDatabase;
  db.StoreRecord();
  // The first record of the file was current only because it came first.
  const CBibRecord* current = db.m_posCurrent > 0 ? db.GetCurrent() : nullptr;
  int shown = -1;
  bool shownDescending = false;
  m_pModel->ResetAround([&] {
    // Stable sorts, the oldest click first, leave the newest deciding.
    for (std::size_t i = columns.size(); i-- > 0;) {
      const SortColumn& sort = columns[i];
      for (int column = 0; column < m_pModel->columnCount(); ++column) {
        if (text::AsciiLowered(SortHeading(column)) != text::AsciiLowered(sort.heading)) continue;
        db.SortByText([&](const CBibRecord& record) { return m_pModel->CellText(record, column); },
                      sort.descending);
        shown = column;
        shownDescending = sort.descending;
        break;
      }
    }
  });
  if (shown < 0) return;
  const int count = db.GetCount();
  int number = 1;
  for (int row = 0; row < count && current; ++row)
    if (db.RecordAt(row) == current) number = row + 1;
  db.GoToNumber(number, true);
  ShowSortOrder(shown, shownDescending);
}
