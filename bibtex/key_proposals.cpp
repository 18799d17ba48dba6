#include "bibtex/key_proposals.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/bib_database.h"
#include "model/field_values.h"
#include "model/text.h"

namespace {

// BibTeX takes keys that differ only in letter case for the same key.
std::string Folded(std::string_view key) { return text::ToLower(key); }

// "a" … "z", "aa", "ab", … for n = 0, 1, …
std::string Suffix(std::size_t n) {
  std::string suffix;
  for (++n; n > 0; n = (n - 1) / 26) suffix.insert(suffix.begin(), static_cast<char>('a' + (n - 1) % 26));
  return suffix;
}

// True when key is base with a suffix such as "a" or "ab".
bool IsSuffixed(std::string_view key, std::string_view base) {
  if (key.size() <= base.size() || !key.starts_with(base)) return false;
  const std::string_view suffix = key.substr(base.size());
  return std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<KeyProposal> ProposeKeys(const CBibDatabase& records, const std::vector<int>& indexes,
                                     const KeyGenerator& generator) {
  // Every key that is held now stays held, whichever proposals the user
  // takes: counted once per record that holds it.
  std::unordered_map<std::string, int> held;
  held.reserve(static_cast<std::size_t>(records.GetCount()) + indexes.size());
  for (int i = 0; i < records.GetCount(); ++i) {
    const std::string& key = records.RecordAt(i)->m_strKey;
    if (!key.empty()) ++held[Folded(key)];
  }
  std::unordered_map<std::string, std::size_t> nextSuffix;  // by base; the ones before are taken
  std::unordered_set<int> seen;
  std::vector<KeyProposal> proposals;
  for (const int index : indexes) {
    const CBibRecord* record = records.RecordAt(index);
    if (!record || !seen.insert(index).second) continue;
    KeyProposal proposal{index, record->m_strKey, generator.KeyFor(*record)};
    if (!proposal.newKey.empty()) {
      const std::string own = Folded(record->m_strKey);
      const auto takenByOthers = [&](const std::string& folded) {
        const auto it = held.find(folded);
        return it != held.end() && it->second - (folded == own ? 1 : 0) > 0;
      };
      const std::string base = proposal.newKey;
      const std::string foldedBase = Folded(base);
      if (IsSuffixed(own, foldedBase) && !takenByOthers(own)) {
        // The record has the key already, with a suffix of its own: a key
        // that is fine is never changed for another suffix.
        proposal.newKey = record->m_strKey;
      } else if (takenByOthers(foldedBase)) {
        std::size_t& n = nextSuffix[foldedBase];
        while (takenByOthers(Folded(base + Suffix(n)))) ++n;
        proposal.newKey = base + Suffix(n);
      }
      const std::string foldedNew = Folded(proposal.newKey);
      if (foldedNew != own) ++held[foldedNew];
    }
    proposals.push_back(std::move(proposal));
  }
  return proposals;
}

AppliedKeys ApplyKeys(CBibDatabase& records, const std::vector<KeyProposal>& chosen) {
  AppliedKeys applied;
  records.StoreRecord();
  records.SaveCursor();
  std::unordered_map<std::string, int> held;
  for (int i = 0; i < records.GetCount(); ++i) {
    const std::string& key = records.RecordAt(i)->m_strKey;
    if (!key.empty()) ++held[Folded(key)];
  }
  std::unordered_map<std::string, std::string> renames;  // folded old key to new key
  for (const KeyProposal& proposal : chosen) {
    const CBibRecord* record = records.RecordAt(proposal.record);
    if (!record || proposal.newKey.empty() || record->m_strKey != proposal.oldKey ||
        proposal.newKey == proposal.oldKey)
      continue;
    // A proposal made before the list last changed may name a key that a
    // record has taken since.
    const std::string foldedOld = Folded(proposal.oldKey);
    const std::string foldedNew = Folded(proposal.newKey);
    if (held[foldedNew] - (foldedNew == foldedOld ? 1 : 0) > 0) continue;
    if (!proposal.oldKey.empty()) --held[foldedOld];
    ++held[foldedNew];
    records.GoToNumber(proposal.record + 1, true);
    records.m_work.m_strKey = proposal.newKey;
    records.StoreRecord();
    if (!proposal.oldKey.empty()) renames[Folded(proposal.oldKey)] = proposal.newKey;
    applied.renamed.push_back(proposal);
  }

  if (!renames.empty()) {
    // A crossref names a record by its key; while some record still holds
    // the old key, the crossref still names that record.
    std::unordered_set<std::string> stillHeld;
    for (int i = 0; i < records.GetCount(); ++i) {
      const std::string folded = Folded(records.RecordAt(i)->m_strKey);
      if (renames.count(folded)) stillHeld.insert(folded);
    }
    const FieldSlots crossref(records, "crossref");
    for (int i = 0; i < records.GetCount(); ++i) {
      const std::string_view value = Trimmed(crossref.ValueOf(*records.RecordAt(i)));
      if (value.empty() || value.front() == '#') continue;
      const std::string folded = Folded(value);
      const auto rename = renames.find(folded);
      if (rename == renames.end() || stillHeld.count(folded)) continue;
      CrossrefChange change{i, std::string(crossref.ValueOf(*records.RecordAt(i))), rename->second};
      records.GoToNumber(i + 1, true);
      records.m_work.SetField(crossref.SlotOf(records.m_work.m_nType), change.after);
      records.StoreRecord();
      applied.crossrefs.push_back(std::move(change));
    }
  }

  records.RestoreCursor();
  records.LoadRecord(true);
  return applied;
}

std::string RenameList(const std::vector<KeyProposal>& proposals) {
  std::string list;
  for (const KeyProposal& p : proposals) {
    if (p.newKey.empty() || p.newKey == p.oldKey) continue;
    list += p.oldKey;
    list += " \xE2\x86\x92 ";  // →
    list += p.newKey;
    list += '\n';
  }
  return list;
}
