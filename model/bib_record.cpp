#include "model/bib_record.h"

#include <utility>

void CBibRecord::SetField(int i, std::string_view value) {
  if (i >= 0 && i < FieldCount()) {
    m_aFields[static_cast<std::size_t>(i)].m_strValue.assign(value);
    if (!value.empty()) SetPresentEmpty(i, false);
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{std::string(value)});
  }
}

void CBibRecord::SetField(int i, std::string&& value) {
  if (i >= 0 && i < FieldCount()) {
    if (!value.empty()) SetPresentEmpty(i, false);
    m_aFields[static_cast<std::size_t>(i)].m_strValue = std::move(value);
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{std::move(value)});
  }
}

void CBibRecord::MarkPresentEmpty(int i, bool present) {
  if (i == FieldCount()) m_aFields.push_back(CBibField{});
  if (i < 0 || i >= FieldCount()) return;
  if (present) m_aFields[static_cast<std::size_t>(i)].m_strValue.clear();
  SetPresentEmpty(i, present);
}

void CBibRecord::CopyField(int i, const CBibRecord& from, int j) {
  const std::string_view value = from.FieldRef(j);
  const bool present = from.IsPresentEmpty(j);
  if (i >= 0 && i < FieldCount()) {
    m_aFields[static_cast<std::size_t>(i)].m_strValue.assign(value);
  } else if (i == FieldCount()) {
    m_aFields.push_back(CBibField{std::string(value)});
  } else {
    return;
  }
  SetPresentEmpty(i, present);
}

void CBibRecord::SwapFields(int i, int j) {
  std::swap(m_aFields[static_cast<std::size_t>(i)].m_strValue,
            m_aFields[static_cast<std::size_t>(j)].m_strValue);
  const bool presentI = IsPresentEmpty(i);
  SetPresentEmpty(i, IsPresentEmpty(j));
  SetPresentEmpty(j, presentI);
}

void CBibRecord::SetPresentEmpty(int i, bool present) {
  const auto at = static_cast<std::size_t>(i);
  if (at >= m_presentEmpty.size()) {
    if (!present) return;
    m_presentEmpty.resize(at + 1, 0);
  }
  m_presentEmpty[at] = present ? 1 : 0;
}

void CBibRecord::Reset() {
  m_nType = 0;
  m_strTypeName.clear();
  m_strExtra.clear();
  m_bSelected = true;
  m_bWasSelected = true;
  m_aFields.clear();
  m_presentEmpty.clear();
}
