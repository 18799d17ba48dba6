// The record form's part in Check Database (the field a finding names) and
// in the mode mapping of a type change.

#include "app/document_step.h"
#include "app/litmark_doc.h"
#include "model/bib_database.h"
#include "model/database_mapping.h"
#include "ui/litmark_view.h"
#include "ui/mode_mapping_dialog.h"
#include "ui/qt_text.h"

void CLitmarkView::FocusField(const std::string& name) {
  int index = name.empty() ? -1 : 0;
  for (int row = 0; !name.empty() && row < RowCount(); ++row)
    if (m_pDatabase->FieldName(row) == name) index = row;
  if (index >= RowCount()) return;  // a type without fields: nothing to focus
  FocusEdit(index);
  Target(index)->SelectAllText();
}

bool CLitmarkView::OfferModeMapping(int type) {
  CBibDatabase& db = *m_pDatabase;
  const std::vector<std::string>& names = db.TypeNames();
  if (type < 0 || static_cast<std::size_t>(type) >= names.size()) return false;
  ModeMapping mapping =
      PlanModeMapping(TypeNameOf(db, db.m_work), NamedFieldsOf(db, db.m_work), m_document.Mode());
  if (mapping.toType != names[static_cast<std::size_t>(type)] || mapping.changes.empty())
    return false;
  const bool biblatex = m_document.Mode() == DatabaseMode::kBiblatex;
  const QString intro = QStringLiteral("As @%1, the record's fields take the names %2 gives them:")
                            .arg(ToQString(mapping.toType),
                                 biblatex ? QStringLiteral("biblatex") : QStringLiteral("BibTeX"));
  CModeMappingDlg dialog({RecordMapping{db.m_posCurrent, db.m_work.m_strKey, mapping}}, intro,
                         QStringLiteral("Change &Type"), this);
  if (m_runDialog(dialog)) {
    RunDocumentStep(m_document, "Change type to " + mapping.toType, [&] {
      ApplyMappingToWorkingRecord(db, mapping);
      db.StoreRecord();
    });
    m_document.UpdateAllViews(this);
  }
  // Cancelled, the record keeps its type; either way the form shows it.
  SelectWorkingType();
  UpdateRecord(false);
  RefreshFields();
  return true;
}
