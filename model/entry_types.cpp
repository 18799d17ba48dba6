#include "model/bib_database.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives a record empty slots up to position last, so that setting or
// exchanging a slot there never drops a value.
void EnsureSlot(CBibRecord& record, int last) {
  while (record.FieldCount() <= last) record.SetField(record.FieldCount(), std::string_view());
}

}  // namespace

int CBibDatabase::ChangeType(int newType) {
  const int slots = SlotCount();
  std::vector<std::string> names;
  std::vector<std::string> values;
  std::vector<bool> presentEmpty;
  names.reserve(static_cast<std::size_t>(slots));
  values.reserve(static_cast<std::size_t>(slots));
  presentEmpty.reserve(static_cast<std::size_t>(slots));
  for (int i = 0; i < slots; ++i) {
    names.emplace_back(FieldName(i));
    values.emplace_back(FieldValue(i));
    presentEmpty.push_back(m_work.IsPresentEmpty(i));
  }
  for (int i = 0; i < slots; ++i) {
    m_work.SetField(i, std::string());
    m_work.MarkPresentEmpty(i, false);
  }

  m_work.m_nType = newType;
  SyncTypes();

  // Each value goes to the field of the same name in the new type; a name the
  // type lacks is appended to it, so no value is lost. A field that is
  // present with an empty value goes along like any other. A value in a slot
  // that has no name is not a field of the record (it is neither shown nor
  // written) and is not carried over: it would append an empty name to the
  // new type.
  for (std::size_t j = 0; static_cast<int>(j) < SlotCount() && j < names.size(); ++j) {
    if ((values[j].empty() && !presentEmpty[j]) || names[j].empty()) continue;
    int k = 0;
    const int count = SlotCount();
    while (k < count && !FieldName(k).empty() && FieldName(k) != names[j]) ++k;
    if (FieldName(k).empty()) SetFieldName(k, names[j]);
    EnsureSlot(m_work, k);
    if (presentEmpty[j])
      m_work.MarkPresentEmpty(k, true);
    else
      m_work.SetField(k, values[j]);
  }

  m_work.m_nType = newType;
  SyncTypes();
  return 1;
}

namespace {

void SwapSlots(CBibRecord& record, int i, int j) {
  EnsureSlot(record, std::max(i, j));
  record.SwapFields(i, j);
}

}  // namespace

void CBibDatabase::SwapFields(int i, int j) {
  if (i == j) return;
  if (i < 0 || j < 0 || i >= SlotCount() || j >= SlotCount()) return;
  SwapSlots(m_work, i, j);

  if (m_bKeepTogether && m_pTypes) {
    const std::string nameI(FieldName(i));
    const std::string nameJ(FieldName(j));
    SetFieldName(i, nameJ);
    SetFieldName(j, nameI);
    // The names belong to the entry type, which every record of that type
    // shares: the other records' values move with their names, or they would
    // show and be written under each other's names.
    for (int k = 0; k < GetCount(); ++k) {
      if (k == m_posCurrent) continue;
      CBibRecord& record = *RecordAt(k);
      if (record.m_nType == m_work.m_nType) SwapSlots(record, i, j);
    }
  }

  StoreRecord();
  if (m_pTypes) m_pTypes->StoreRecord();
}
