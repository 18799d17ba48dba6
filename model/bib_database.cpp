/*
 * Moves records between the list and one working record, m_work, and keeps the key index and the
 * definitions database in step with it. The navigation methods place the cursor and then load the
 * record there into m_work; StoreRecord carries m_work back, so edits not stored before a move are
 * overwritten. With m_pTypes set, field names, slot count and type name come from that database's
 * working record, which SyncTypes moves to the record's type. Sorting, type lookup and the search
 * for shared keys work on the list itself.
 */
#include "model/bib_database.h"

#include <algorithm>

#include "model/messages.h"

// The names fit the record only while the definitions stand on its type, so a load without sync
// can leave those of another type here.
std::string_view CBibDatabase::FieldName(int i) const {
  return m_pTypes ? m_pTypes->m_work.FieldRef(i) : m_work.FieldRef(i);
}

// Stores the name in the type's own record, so it changes for all records of that type. Without
// definitions it does nothing.
void CBibDatabase::SetFieldName(int i, std::string_view name) {
  if (!m_pTypes) return;
  m_pTypes->m_work.SetField(i, name);
  m_pTypes->StoreRecord();
}

int CBibDatabase::SlotCount() const {
  return m_pTypes ? m_pTypes->m_work.FieldCount() : m_work.FieldCount();
}

const std::string& CBibDatabase::TypeName() const {
  return m_pTypes ? m_pTypes->m_work.m_strTypeName : m_work.m_strTypeName;
}

// Types count from 0 and record numbers from 1: type 4 is record 5 of the definitions.
void CBibDatabase::SyncTypes() {
  if (!m_pTypes) return;
  // GoToNumber loads the type record into the definitions' working record;
  // loading it a second time would change nothing.
  m_pTypes->GoToNumber(m_work.m_nType + 1, false);
}

CBibDatabase& CBibDatabase::Root() {
  CBibDatabase* db = this;
  while (db->m_pTypes) db = db->m_pTypes;
  return *db;
}

void CBibDatabase::FillTypeCache(std::vector<std::string>& cache, bool labels) {
  // Read straight from the list: the cursor and the working record of the
  // definitions database stay as they are.
  for (int i = 0; i < GetCount(); ++i) {
    const CBibRecord& type = *RecordAt(i);
    cache.push_back(labels ? type.m_strKey : type.m_strTypeName);
  }
  // The empty name ends the list for TypeIndex. It also keeps the cache from being empty when
  // there are no types, so that empty() means "not filled yet".
  cache.emplace_back();
}

const std::vector<std::string>& CBibDatabase::TypeNames() {
  CBibDatabase& root = Root();
  if (root.m_astrTypeNames.empty()) root.FillTypeCache(root.m_astrTypeNames, false);
  return root.m_astrTypeNames;
}

const std::vector<std::string>& CBibDatabase::TypeLabels() {
  CBibDatabase& root = Root();
  if (root.m_astrTypeLabels.empty()) root.FillTypeCache(root.m_astrTypeLabels, true);
  return root.m_astrTypeLabels;
}

// Gives the type's number from 0, or -1. Only the name asked for is lowered; the cached names are
// compared as they stand. An empty name gives -1, since the sizes differ before front() is
// reached.
int CBibDatabase::TypeIndex(std::string_view name) {
  // The reader asks once for every entry, with the name in lower case
  // already: plain ASCII without capitals needs no lowering.
  const bool lowered = std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z');
  });
  std::string lowerCopy;
  if (!lowered) lowerCopy = text::ToLower(name);
  const std::string_view lower = lowered ? name : std::string_view(lowerCopy);
  const std::vector<std::string>& names = TypeNames();
  for (std::size_t i = 0; i < names.size() && !names[i].empty(); ++i)
    if (names[i].size() == lower.size() && names[i].front() == lower.front() && names[i] == lower)
      return static_cast<int>(i);
  return -1;
}

// With no current record a new one of type 0 is appended, which takes the working record's type at
// the end.
void CBibDatabase::StoreRecord() {
  CBibRecord* r = GetCurrent();
  if (!r) {
    r = AppendNew(0);
    if (!r) return;
  }
  r->m_strExtra = m_work.m_strExtra;
  r->m_strInside = m_work.m_strInside;
  r->m_strTypeName = m_work.m_strTypeName;
  if (r->m_strKey != m_work.m_strKey) {
    // The index must hear of the change while the record still holds its old key; after the
    // assignment that key is gone.
    m_keys.Rename(r->m_strKey, m_work.m_strKey);
    r->m_strKey = m_work.m_strKey;
  }
  // Only the slots up to the last field (one with text, or present and
  // empty) are kept: a missing slot reads as empty text, and most records
  // leave their last fields empty.
  const int fields = (m_pTypes ? m_pTypes->m_work : m_work).LeadingTexts();
  r->CopyFields(m_work, m_work.UsedSlotsBelow(fields), fields);
  r->m_nType = m_work.m_nType;
}

// Off a record this leaves m_work as it was.
void CBibDatabase::LoadRecord(bool sync) {
  const CBibRecord* r = GetCurrent();
  if (!r) return;
  m_work.m_strExtra = r->m_strExtra;
  m_work.m_strInside = r->m_strInside;
  m_work.m_strTypeName = r->m_strTypeName;
  m_work.m_strKey = r->m_strKey;
  const int slots = SlotCount();
  m_work.CopyFields(*r, slots);
  // Has to come before SyncTypes, which picks the type by m_work.m_nType.
  m_work.m_nType = r->m_nType;
  if (sync) SyncTypes();
}

void CBibDatabase::GoFirst(bool sync) {
  MoveFirst();
  LoadRecord(sync);
}

void CBibDatabase::GoLast(bool sync) {
  MoveLast();
  LoadRecord(sync);
}

// With wrap, a step past the end comes back to the last record, not round to the first, and the
// types are synced. Without it the cursor may stay past the end, with m_work unchanged.
void CBibDatabase::GoNext(bool wrap) {
  MoveNext();
  if (wrap && !IsOnRecord() && m_bEOF) GoLast(true);
  LoadRecord(wrap);
}

void CBibDatabase::GoPrev(bool wrap) {
  MovePrev();
  if (wrap && !IsOnRecord() && m_bBOF) GoFirst(true);
  LoadRecord(wrap);
}

void CBibDatabase::GoToNumber(int number, bool sync) {
  MoveTo(number - 1);
  LoadRecord(sync);
}

// The new record takes the working record's type unless typeZero is set; the load then replaces
// what m_work held.
void CBibDatabase::AddRecord(bool sync, bool typeZero) {
  AppendNew(typeZero ? 0 : m_work.m_nType);
  LoadRecord(sync);
}

void CBibDatabase::InsertRecord(bool sync) {
  InsertNew(std::make_unique<CBibRecord>(0));
  LoadRecord(sync);
}

int CBibDatabase::DeleteRecord() {
  // Done first, because the key is read from the record that RemoveCurrent takes away.
  if (const CBibRecord* r = GetCurrent()) m_keys.Remove(r->m_strKey);
  RemoveCurrent();
  // Deleting the last record leaves the cursor past the end; it steps back to the new last one.
  if (!IsOnRecord() && m_bEOF) MoveLast();
  if (!IsEmpty()) {
    LoadRecord(true);
    return 1;
  }
  AppendNew(0);
  LoadRecord(true);
  return 0;
}

void CBibDatabase::MarkCurrent(bool flag) {
  CBibRecord* r = GetCurrent();
  if (!r) return;
  r->m_bWasSelected = r->m_bSelected;
  r->m_bSelected = flag;
}

// With false this does not clear the marks but goes back to the ones MarkCurrent saved: a record
// marked with true and then with false is marked again.
void CBibDatabase::SetAllMarks(bool flag) {
  for (int i = 0; i < GetCount(); ++i) {
    CBibRecord& r = *RecordAt(i);
    r.m_bSelected = flag || r.m_bWasSelected;
  }
}

// Only the list is reordered. The cursor's index may hold another record afterwards, while m_work
// keeps the earlier one until the next load.
void CBibDatabase::Sort(const std::function<int(const CBibRecord&, const CBibRecord&)>& compare) {
  auto& records = Records();
  std::stable_sort(records.begin(), records.end(),
                   [&](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
}

void CBibDatabase::SortByKey() {
  SortByText([](const CBibRecord& r) -> std::string_view { return r.m_strKey; }, false);
}

// The views sortText returns must stay valid until the order is worked out, so they may not point
// into a temporary.
void CBibDatabase::SortByText(const std::function<std::string_view(const CBibRecord&)>& sortText,
                              bool descending) {
  auto& records = Records();
  std::vector<std::string_view> texts;
  texts.reserve(records.size());
  for (const auto& r : records) texts.push_back(sortText(*r));
  std::vector<std::size_t> order = text::CollationOrder(texts, m_nThreads);
  if (descending) {
    // The runs of equal texts in reverse order, each run in its own order.
    std::vector<std::size_t> reversed;
    reversed.reserve(order.size());
    // Takes the runs from the end. For the texts b, a, b the order is 1, 0, 2; the run 0, 2 goes
    // first, then 1. A plain reversal would give 2, 0, 1 and swap the equal texts.
    std::size_t end = order.size();
    while (end > 0) {
      std::size_t begin = end - 1;
      while (begin > 0 && text::CompareKeys(texts[order[begin - 1]], texts[order[end - 1]]) == 0) --begin;
      reversed.insert(reversed.end(), order.begin() + static_cast<std::ptrdiff_t>(begin),
                      order.begin() + static_cast<std::ptrdiff_t>(end));
      end = begin;
    }
    order = std::move(reversed);
  }
  std::vector<std::unique_ptr<CBibRecord>> sorted;
  sorted.reserve(records.size());
  // Each index comes once, so no pointer is moved twice. The records stay where they are in
  // memory.
  for (std::size_t i : order) sorted.push_back(std::move(records[i]));
  records = std::move(sorted);
}

std::string CBibDatabase::StatusText() const {
  return "Record: " + std::to_string(m_nRecord) + " of " + std::to_string(GetCount()) + ".";
}

// Leaves the list without a record, unlike DeleteRecord, and keeps the reader's settings, m_pTypes
// and m_strError.
void CBibDatabase::Clear() {
  DeleteAll();
  m_keys.Invalidate();
  m_astrMacroNames.clear();
  m_astrMacroValues.clear();
  m_macrosAsRead.clear();
  m_pLayout.reset();
  m_macroEntriesRead.clear();
  m_placesRead.clear();
  m_strPreamble.clear();
  m_strTrailingText.clear();
  m_strUnreadText.clear();
  // The encoding is the emptied file's; a database filled afresh starts as
  // UTF-8 until a read says otherwise.
  Form() = FileForm{text::Encoding::Utf8()};
  m_work.Reset();
  // The type caches belong to the definitions; emptying the records database leaves the types as
  // they were.
  if (!m_pTypes) {
    m_astrTypeNames.clear();
    m_astrTypeLabels.clear();
  }
}

std::string CBibDatabase::WithLineBreaks(std::string_view typed) const {
  const std::string_view lineBreak = LineBreak();
  std::string out;
  out.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == '\r') {
      // CR LF is taken as one break, so "a\r\nb\rc" becomes three lines, not four.
      if (i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
      out.append(lineBreak);
    } else if (c == '\n') {
      out.append(lineBreak);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

const KeyIndex& CBibDatabase::Keys() {
  if (!m_keys.IsBuilt()) m_keys.Build(*this);
  return m_keys;
}

// The index gives a quick no for a key held once; the list is walked only when it counts two or
// more.
std::optional<int> CBibDatabase::OtherRecordWithKey(int index) {
  const CBibRecord* record = RecordAt(index);
  if (!record || Keys().Count(record->m_strKey) < 2) return std::nullopt;
  const std::string& key = record->m_strKey;
  for (int i = 0; i < GetCount(); ++i)
    if (i != index && RecordAt(i)->m_strKey == key) return i + 1;
  // A key set behind the index's back (straight into a record) made the
  // count wrong; the walk has the truth, and the index starts again.
  m_keys.Invalidate();
  return std::nullopt;
}

// The cursor must still be on the record that stored was copied from, as the whole record is
// replaced, marks included.
void CBibDatabase::PutBackStored(const CBibRecord& stored) {
  CBibRecord* r = GetCurrent();
  if (!r) return;
  if (r->m_strKey != stored.m_strKey) m_keys.Rename(r->m_strKey, stored.m_strKey);
  *r = stored;
}

// The result is true even when there is no Messages object to show the text.
bool CBibDatabase::ReportSharedKey(int index) {
  const std::optional<int> other = OtherRecordWithKey(index);
  if (!other) return false;
  if (Messages* messages = GetMessages())
    messages->Status(text::FillIn("Key %1 is also used by record %2.",
                                  {RecordAt(index)->m_strKey, std::to_string(*other)}));
  return true;
}

// The range is cut to the list. Where a count proves wrong, ReportSharedKey returns false and the
// search goes on with a rebuilt index.
bool CBibDatabase::ReportFirstSharedKey(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, GetCount());
  for (int i = first; i < last; ++i)
    if (Keys().Count(RecordAt(i)->m_strKey) >= 2 && ReportSharedKey(i)) return true;
  return false;
}

void CBibDatabase::StoreRecordCheckingKey() {
  const CBibRecord* before = GetCurrent();
  // Compared before the store, which writes the new key into the very record before points to. An
  // edit that leaves the key alone does not report it again.
  const bool newKey = !before || before->m_strKey != m_work.m_strKey;
  StoreRecord();
  if (newKey && IsOnRecord()) ReportSharedKey(m_posCurrent);
}

int CompareKeys(const CBibRecord& a, const CBibRecord& b) {
  return text::CompareKeys(a.m_strKey, b.m_strKey);
}
