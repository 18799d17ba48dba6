#include "model/bib_record.h"

void CBibRecord::SetField(int i, std::string_view value) {
  if (i >= 0 && i < FieldCount()) {
    CBibField& field = m_aFields[static_cast<std::size_t>(i)];
    field.m_strValue.assign(value);
    if (!value.empty()) field.m_bPresentEmpty = false;
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{i, false, std::string(value)});
  }
}

void CBibRecord::SetField(int i, std::string&& value) {
  if (i >= 0 && i < FieldCount()) {
    CBibField& field = m_aFields[static_cast<std::size_t>(i)];
    if (!value.empty()) field.m_bPresentEmpty = false;
    field.m_strValue = std::move(value);
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{i, false, std::move(value)});
  }
}

void CBibRecord::MarkPresentEmpty(int i, bool present) {
  if (i == FieldCount()) m_aFields.push_back(CBibField{i, false, std::string()});
  if (i < 0 || i >= FieldCount()) return;
  CBibField& field = m_aFields[static_cast<std::size_t>(i)];
  if (present) field.m_strValue.clear();
  field.m_bPresentEmpty = present;
}

void CBibRecord::CopyField(int i, const CBibRecord& from, int j) {
  const std::string& value = from.FieldRef(j);
  const bool present = from.IsPresentEmpty(j);
  if (i >= 0 && i < FieldCount()) {
    CBibField& field = m_aFields[static_cast<std::size_t>(i)];
    field.m_strValue.assign(value);
    field.m_bPresentEmpty = present;
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{i, present, value});
  }
}

const std::string& CBibRecord::NoText() {
  static const std::string empty;
  return empty;
}

void CBibRecord::Reset() {
  m_nType = 0;
  m_strTypeName.clear();
  m_strExtra.clear();
  m_bSelected = true;
  m_bWasSelected = true;
  m_aFields.clear();
}
