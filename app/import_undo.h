#pragma once

#include <string>
#include <vector>

#include "model/bib_database.h"


// What an import changes of a document besides the records it inserts, as
// it was before: enough to take the import back whole.
class ImportUndo {
 public:
  ImportUndo(CBibDatabase& records, CBibDatabase& definitions)
      : m_records(records),
        m_definitions(definitions),
        m_work(records.m_work),
        m_macroNames(records.m_astrMacroNames),
        m_macroValues(records.m_astrMacroValues),
        m_preamble(records.m_strPreamble),
        m_form(records.Form()),
        m_cursor(records.Cursor()),
        m_typesWork(definitions.m_work),
        m_typesCursor(definitions.Cursor()) {
    // The read adds the field names it meets to the entry types.
    for (int i = 0; i < definitions.GetCount(); ++i) m_types.push_back(*definitions.RecordAt(i));
  }

  /// Removes the count records inserted from index first on and puts back
  /// the rest.
  void TakeBack(int first, int count) {
    // Deleted through the database, which keeps its index of keys.
    for (int k = 0; k < count; ++k) {
      m_records.MoveTo(first);
      m_records.DeleteRecord();
    }
    for (int i = 0; i < m_definitions.GetCount() && i < static_cast<int>(m_types.size()); ++i)
      *m_definitions.RecordAt(i) = m_types[static_cast<std::size_t>(i)];
    m_definitions.m_work = m_typesWork;
    m_definitions.Cursor() = m_typesCursor;
    m_records.m_work = m_work;
    m_records.m_astrMacroNames = m_macroNames;
    m_records.m_astrMacroValues = m_macroValues;
    m_records.m_strPreamble = m_preamble;
    m_records.Form() = m_form;
    m_records.m_strError.clear();
    m_records.Cursor() = m_cursor;
  }

 private:
  CBibDatabase& m_records;
  CBibDatabase& m_definitions;
  const CBibRecord m_work;
  const std::vector<std::string> m_macroNames;
  const std::vector<std::string> m_macroValues;
  const std::string m_preamble;
  const FileForm m_form;
  const RecordCursor m_cursor;
  std::vector<CBibRecord> m_types;
  const CBibRecord m_typesWork;
  const RecordCursor m_typesCursor;
};

