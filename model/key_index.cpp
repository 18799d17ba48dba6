/*
 * Keeps a tally per non-empty key, built in one pass over the record list. Add and Remove then
 * adjust it one key at a time, and Rename is a Remove followed by an Add.
 */
#include "model/key_index.h"

#include "model/record_list.h"

void KeyIndex::Build(const CRecordList& records) {
  m_counts.clear();
  m_counts.reserve(static_cast<std::size_t>(records.GetCount()));
  for (int i = 0; i < records.GetCount(); ++i) Add(records.RecordAt(i)->m_strKey);
  m_bBuilt = true;
}

void KeyIndex::Invalidate() {
  m_counts.clear();
  m_bBuilt = false;
}

void KeyIndex::Add(std::string_view key) {
  if (key.empty()) return;
  const auto it = m_counts.find(key);
  if (it != m_counts.end())
    ++it->second;
  else
    m_counts.emplace(std::string(key), 1);
}

void KeyIndex::Remove(std::string_view key) {
  // Before Build there is nothing to adjust: Build reads the keys as they stand then.
  if (!m_bBuilt || key.empty()) return;
  const auto it = m_counts.find(key);
  if (it == m_counts.end()) return;
  // A key held twice drops to 1 and stays; at 0 its entry goes.
  if (--it->second <= 0) m_counts.erase(it);
}

void KeyIndex::Rename(std::string_view before, std::string_view after) {
  if (!m_bBuilt || before == after) return;
  Remove(before);
  Add(after);
}

int KeyIndex::Count(std::string_view key) const {
  if (key.empty()) return 0;
  const auto it = m_counts.find(key);
  return it == m_counts.end() ? 0 : it->second;
}
