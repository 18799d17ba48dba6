#pragma once

#include <string>
#include <string_view>
#include <vector>

/// One field slot of a record. A record has a slot for every field of its
/// type, most of them empty, so a slot holds nothing but its text; the
/// record keeps the slots' present-empty marks.
struct CBibField {
  std::string m_strValue;  // UTF-8
};

/// One record. In a records database it is a bibliography entry whose slot i
/// holds the value of field i of its entry type; in the definitions database
/// it is an entry type whose slots hold its field names.
class CBibRecord {
 public:
  explicit CBibRecord(int type = 0) : m_nType(type) {}

  /// 0 <= i < count sets slot i; i == count appends a slot; anything else is
  /// ignored, so the slot array never has gaps. Text clears the slot's
  /// present-empty mark; empty text leaves the mark as it is, so that writing
  /// a shown record back unchanged keeps its empty fields, while a field whose
  /// text is taken away (it had no mark) is dropped.
  void SetField(int i, std::string_view value);
  void SetField(int i, std::string&& value);
  void SetField(int i, const char* value) { SetField(i, std::string_view(value)); }
  /// Copy of slot i, or empty text when there is no such slot.
  std::string GetField(int i) const { return std::string(FieldRef(i)); }
  /// Slot i without a copy, valid until the record changes; empty text when
  /// there is no such slot. In the header: the reader and the search ask for
  /// every slot of every record.
  std::string_view FieldRef(int i) const {
    return i >= 0 && i < FieldCount() ? std::string_view(m_aFields[static_cast<std::size_t>(i)].m_strValue)
                                      : std::string_view();
  }
  int FieldCount() const { return static_cast<int>(m_aFields.size()); }

  /// True when slot i is a field that is present with an empty value (the
  /// file held it so): it is kept and written back, where an empty slot
  /// without the mark is no field at all. Only ever set while the slot is
  /// empty.
  bool IsPresentEmpty(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < m_presentEmpty.size() &&
           m_presentEmpty[static_cast<std::size_t>(i)] != 0;
  }
  /// Sets or clears the present-empty mark of slot i; setting it also
  /// empties the slot. i == count appends an empty slot first; any other
  /// position is ignored.
  void MarkPresentEmpty(int i, bool present);
  /// Slot i becomes slot j of from, value and mark.
  void CopyField(int i, const CBibRecord& from, int j);
  /// Slots i and j, both below the count, trade value and mark.
  void SwapFields(int i, int j);

  /// Type 0, no slots, no type name or extra text, both marks set. The key
  /// stays.
  void Reset();

  int m_nType;
  std::string m_strExtra;
  std::string m_strTypeName;
  std::string m_strKey;
  bool m_bSelected = true;
  bool m_bWasSelected = true;
  std::vector<CBibField> m_aFields;

 private:
  void SetPresentEmpty(int i, bool present);

  // One a slot up to the last slot ever marked; few records have any.
  std::vector<unsigned char> m_presentEmpty;
};
