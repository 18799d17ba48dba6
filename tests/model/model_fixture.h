#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "model/bib_database.h"
#include "recording_messages.h"

/// A definitions database filled by hand and a records database linked to
/// it, as a new document has them.
struct ModelFixture {
  ModelFixture() {
    AddType("article", "Article", {"author", "title", "journal", "year", "month", "volume",
                                   "number", "pages", "note", "abstract", "key", "crossref",
                                   "annote"});
    AddType("book", "Book", {"author", "title", "publisher", "year", "volume", "editor", "address",
                             "series", "edition", "month", "note", "abstract", "key", "crossref",
                             "annote"});
    AddType("misc", "Miscalaneous", {"author", "title", "note", "year"});
    records.SetMessages(&messages);
    records.m_pTypes = &definitions;
    definitions.GoFirst(false);
    records.DeleteRecord();  // the one empty record of a new document
    records.LoadRecord(true);
  }

  void AddType(const std::string& name, const std::string& label,
               std::initializer_list<const char*> fields) {
    definitions.AddRecord(false, false);
    definitions.m_work.m_strTypeName = name;
    definitions.m_work.m_strKey = label;
    int i = 0;
    for (const char* f : fields) definitions.m_work.SetField(i++, f);
    definitions.StoreRecord();
  }

  /// Replaces the records by records with these keys, all of type 0, the
  /// first one current.
  void MakeRecords(std::initializer_list<const char*> keys, int type = 0) {
    records.Clear();
    for (const char* k : keys) {
      records.AddRecord(false, true);
      records.m_work.m_nType = type;
      records.SyncTypes();
      records.m_work.m_strKey = k;
      records.StoreRecord();
    }
    records.GoFirst(true);
  }

  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (int i = 0; i < records.GetCount(); ++i) keys.push_back(records.RecordAt(i)->m_strKey);
    return keys;
  }

  RecordingMessages messages;
  CBibDatabase definitions;
  CBibDatabase records;
};
