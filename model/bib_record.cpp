#include "model/bib_record.h"

void CBibRecord::SetField(int i, std::string_view value) {
  if (i >= 0 && i < FieldCount()) {
    m_aFields[static_cast<std::size_t>(i)].m_strValue.assign(value);
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{i, std::string(value)});
  }
}

void CBibRecord::SetField(int i, std::string&& value) {
  if (i >= 0 && i < FieldCount()) {
    m_aFields[static_cast<std::size_t>(i)].m_strValue = std::move(value);
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{i, std::move(value)});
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
