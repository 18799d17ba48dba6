#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "recording_messages.h"

/// A records database linked to the default entry types, talking to a
/// recorder.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadFile(m_definitions, kDefaultDefinitions);
    m_records.m_pTypes = &m_definitions;
    m_records.SetMessages(&m_recorder);
  }

  void Read(std::string_view bytes) { ReadFile(m_records, bytes); }

  /// Record number n (from 1) as "type|key|name=value|..." with its fields
  /// (non-empty, or present and empty) in slot order; "(none)" when there
  /// is no such record.
  std::string Describe(int n) const {
    const CBibRecord* record = m_records.RecordAt(n - 1);
    if (!record) return "(none)";
    const CBibRecord* type = m_definitions.RecordAt(record->m_nType);
    std::string s = type ? type->m_strTypeName.str() : "?";
    s += '|';
    s += record->m_strKey;
    for (int i = 0; i < record->FieldCount(); ++i) {
      if (record->FieldRef(i).empty() && !record->IsPresentEmpty(i)) continue;
      s += '|';
      s += type ? type->FieldRef(i) : "?";
      s += '=';
      s += record->FieldRef(i);
    }
    return s;
  }

  /// The field names of the entry type with this name, joined by commas.
  std::string TypeFields(std::string_view typeName) const {
    for (int t = 0; t < m_definitions.GetCount(); ++t) {
      const CBibRecord& type = *m_definitions.RecordAt(t);
      if (type.m_strTypeName != typeName) continue;
      std::string s;
      for (int i = 0; i < type.FieldCount(); ++i) (s += i ? "," : "") += type.FieldRef(i);
      return s;
    }
    return "(no such type)";
  }

  std::vector<RecordingMessages::Entry> Questions() const {
    std::vector<RecordingMessages::Entry> q;
    for (const auto& e : m_recorder.m_entries)
      if (e.kind == RecordingMessages::Kind::Question) q.push_back(e);
    return q;
  }

  CBibDatabase m_definitions;
  CBibDatabase m_records;
  RecordingMessages m_recorder;
};
