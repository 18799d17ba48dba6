#include "model/bib_record.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <utility>

namespace {

// What a block made again for a change holds beyond what it needs: half as
// much again, so that a record changed slot by slot (the working record as
// the reader fills it, or as it is edited) is made again only a few times.
std::size_t WithRoom(std::size_t needed, std::size_t least) { return needed + needed / 2 + least; }

}  // namespace

std::ostream& operator<<(std::ostream& out, const RareText& text) { return out << text.str(); }

// Called after every change; empty, and so free, in a release build.
inline void CBibRecord::AssertPacked() const {
#ifndef NDEBUG
  if (!m_pBlock) return;
  const Block& block = *m_pBlock;
  assert(block.count <= block.capacity && "a block holds no more slots than it has room for");
  assert(block.used <= block.room && "a block's texts lie within its room");
  for (int k = 0; static_cast<std::uint32_t>(k) < block.count; ++k) {
    const Slot slot = SlotOf(m_pBlock, k);
    assert((slot.size == kPresentEmpty || slot.size <= kSizeMask) && "only an empty slot is marked");
    assert(slot.offset + (slot.size & kSizeMask) <= block.used && "a slot's text lies in the used text");
  }
#endif
}

CBibRecord::CBibRecord(const CBibRecord& other)
    : m_nType(other.m_nType),
      m_bSelected(other.m_bSelected),
      m_bWasSelected(other.m_bWasSelected),
      m_strExtra(other.m_strExtra),
      m_strLeading(other.m_strLeading),
      m_strInside(other.m_strInside),
      m_strTypeName(other.m_strTypeName),
      m_strKey(other.m_strKey),
      m_source(other.m_source) {
  CopyFields(other, other.FieldCount());
}

CBibRecord::CBibRecord(CBibRecord&& other) noexcept
    : m_nType(other.m_nType),
      m_bSelected(other.m_bSelected),
      m_bWasSelected(other.m_bWasSelected),
      m_strExtra(std::move(other.m_strExtra)),
      m_strLeading(std::move(other.m_strLeading)),
      m_strInside(std::move(other.m_strInside)),
      m_strTypeName(std::move(other.m_strTypeName)),
      m_strKey(std::move(other.m_strKey)),
      m_source(other.m_source),
      m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}

CBibRecord& CBibRecord::operator=(const CBibRecord& other) {
  if (this != &other) *this = CBibRecord(other);
  return *this;
}

CBibRecord& CBibRecord::operator=(CBibRecord&& other) noexcept {
  if (this == &other) return *this;
  m_nType = other.m_nType;
  m_bSelected = other.m_bSelected;
  m_bWasSelected = other.m_bWasSelected;
  m_strExtra = std::move(other.m_strExtra);
  m_strLeading = std::move(other.m_strLeading);
  m_source = other.m_source;
  m_strInside = std::move(other.m_strInside);
  m_strTypeName = std::move(other.m_strTypeName);
  m_strKey = std::move(other.m_strKey);
  Free();
  m_pBlock = std::exchange(other.m_pBlock, nullptr);
  return *this;
}

CBibRecord::~CBibRecord() { Free(); }

void CBibRecord::Free() {
  ::operator delete(m_pBlock);
  m_pBlock = nullptr;
}

CBibRecord::Block* CBibRecord::NewBlock(std::size_t capacity, std::size_t room) {
  // Offsets and sizes are 32 bits wide: a record beyond that cannot be held.
  if (capacity > kSizeMask || room > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  void* memory = ::operator new(sizeof(Block) + capacity * SlotSize(room) + room);
  return new (memory) Block{0, static_cast<std::uint32_t>(capacity), 0, static_cast<std::uint32_t>(room)};
}

void CBibRecord::CopyBlockContents(Block* to, const Block* from, int count) {
  std::memcpy(BytesOf(to), reinterpret_cast<const char*>(from + 1) + from->capacity * SlotSize(from->room),
              from->used);
  if (SlotSize(to->room) == SlotSize(from->room)) {
    std::memcpy(static_cast<void*>(to + 1), from + 1, static_cast<std::size_t>(count) * SlotSize(to->room));
  } else {
    for (int k = 0; k < count; ++k) SetSlot(to, k, SlotOf(from, k));
  }
  to->count = static_cast<std::uint32_t>(count);
  to->used = from->used;
}

void CBibRecord::Append(Block* block, std::string_view text, bool mark) {
  const auto size = static_cast<std::uint32_t>(text.size());
  if (size != 0) std::memcpy(BytesOf(block) + block->used, text.data(), size);
  SetSlot(block, static_cast<int>(block->count), Slot{block->used, mark ? kPresentEmpty : size});
  ++block->count;
  block->used += size;
}

void CBibRecord::Put(int i, std::string_view value, bool mark) {
  if (value.size() > kSizeMask) throw std::bad_alloc();
  const auto size = static_cast<std::uint32_t>(value.size());
  if (m_pBlock && static_cast<std::uint32_t>(i) < m_pBlock->count) {
    const Slot slot = SlotOf(m_pBlock, i);
    // The value may be a text of this record, even of this slot: it is moved,
    // not copied, and the old texts stay where they are until a new block is
    // made.
    if (size <= (slot.size & kSizeMask)) {
      if (size != 0) std::memmove(Bytes() + slot.offset, value.data(), size);
      SetSlot(m_pBlock, i, Slot{slot.offset, mark ? kPresentEmpty : size});
      return;
    }
    if (size <= m_pBlock->room - m_pBlock->used) {
      std::memmove(Bytes() + m_pBlock->used, value.data(), size);
      SetSlot(m_pBlock, i, Slot{m_pBlock->used, size});
      m_pBlock->used += size;
      return;
    }
  } else if (m_pBlock && m_pBlock->count < m_pBlock->capacity && size <= m_pBlock->room - m_pBlock->used) {
    Append(m_pBlock, value, mark);
    return;
  }
  PutGrowing(i, value, mark);
}

void CBibRecord::PutGrowing(int i, std::string_view value, bool mark) {
  const int count = FieldCount();
  const std::size_t newCount = static_cast<std::size_t>(i == count ? count + 1 : count);
  std::size_t bytes = value.size();
  for (int k = 0; k < count; ++k)
    if (k != i) bytes += FieldRef(k).size();
  const std::size_t capacity =
      m_pBlock && newCount <= m_pBlock->capacity ? m_pBlock->capacity : WithRoom(newCount, 2);
  Block* const block = NewBlock(capacity, WithRoom(bytes, 32));
  for (int k = 0; static_cast<std::size_t>(k) < newCount; ++k) {
    if (k == i)
      Append(block, value, mark);
    else
      Append(block, FieldRef(k), IsPresentEmpty(k));
  }
  Free();
  m_pBlock = block;
}

int CBibRecord::LeadingTexts() const {
  const int count = FieldCount();
  int k = 0;
  while (k < count && (SlotOf(m_pBlock, k).size & kSizeMask) != 0) ++k;
  return k;
}

int CBibRecord::UsedSlotsBelow(int limit) const {
  // A slot's size is zero only when it has neither text nor the mark.
  for (int k = std::min(limit, FieldCount()); k > 0; --k)
    if (SlotOf(m_pBlock, k - 1).size != 0) return k;
  return 0;
}

void CBibRecord::SetField(int i, std::string_view value) {
  if (i < 0 || i > FieldCount()) return;
  Put(i, value, value.empty() && IsPresentEmpty(i));
  AssertPacked();
}

void CBibRecord::MarkPresentEmpty(int i, bool present) {
  if (i < 0 || i > FieldCount()) return;
  if (present || i == FieldCount())
    Put(i, std::string_view(), present);
  else
    SetSlot(m_pBlock, i, Slot{SlotOf(m_pBlock, i).offset, SlotOf(m_pBlock, i).size & kSizeMask});
  AssertPacked();
}

void CBibRecord::CopyField(int i, const CBibRecord& from, int j) {
  if (i < 0 || i > FieldCount()) return;
  Put(i, from.FieldRef(j), from.IsPresentEmpty(j));
  AssertPacked();
}

bool CBibRecord::CopyFieldsInPlace(const CBibRecord& from, int count, int clearTo) {
  if (&from == this || !m_pBlock) return false;
  const int own = FieldCount();
  const int newCount = std::max(own, count);
  if (static_cast<std::uint32_t>(newCount) > m_pBlock->capacity) return false;
  // A text that stays would be overwritten.
  for (int k = std::max(count, clearTo); k < own; ++k)
    if (!FieldRef(k).empty()) return false;
  const Block* const source = from.m_pBlock;
  const std::uint32_t sourceUsed = source ? source->used : 0;
  if (sourceUsed <= m_pBlock->room) {
    // All of from's text area fits, as when a record or an entry type is
    // loaded: the texts and the slots go over as they lie, one copy each,
    // and the slots after them become empty; only those that stay keep
    // their marks.
    const int copied = std::min(count, from.FieldCount());
    if (source) CopyBlockContents(m_pBlock, source, copied);
    const int cleared = std::min(std::max(count, clearTo), newCount);
    for (int k = copied; k < cleared; ++k) SetSlot(m_pBlock, k, Slot{0, 0});
    for (int k = cleared; k < own; ++k) SetSlot(m_pBlock, k, Slot{0, SlotOf(m_pBlock, k).size});
    m_pBlock->used = sourceUsed;
    m_pBlock->count = static_cast<std::uint32_t>(newCount);
    return true;
  }
  std::size_t bytes = 0;
  for (int k = 0; k < count; ++k) bytes += from.FieldRef(k).size();
  if (bytes > m_pBlock->room) return false;

  m_pBlock->count = 0;
  m_pBlock->used = 0;
  for (int k = 0; k < count; ++k) Append(m_pBlock, from.FieldRef(k), from.IsPresentEmpty(k));
  for (int k = count; k < own; ++k)
    SetSlot(m_pBlock, k, Slot{0, k < clearTo ? 0 : SlotOf(m_pBlock, k).size});
  m_pBlock->count = static_cast<std::uint32_t>(newCount);
  return true;
}

void CBibRecord::CopyFields(const CBibRecord& from, int count, int clearTo) {
  count = std::max(count, 0);
  const int own = FieldCount();
  const int newCount = std::max(own, count);
  if (newCount == 0 || CopyFieldsInPlace(from, count, clearTo)) {
    AssertPacked();
    return;
  }
  std::size_t sourceBytes = 0;
  for (int k = 0; k < count; ++k) sourceBytes += from.FieldRef(k).size();
  std::size_t bytes = sourceBytes;
  for (int k = std::max(count, clearTo); k < own; ++k) bytes += FieldRef(k).size();
  // Packed tight: this is how a record of the list is stored.
  Block* const block = NewBlock(static_cast<std::size_t>(newCount), bytes);
  const Block* const source = from.m_pBlock;
  int copied = 0;
  if (source && source->used == sourceBytes) {
    // The texts to copy fill the source's text area exactly, as those of a
    // record just read do: they are packed tight already and go over as they
    // lie. (The slots after them hold no text.)
    copied = std::min(count, static_cast<int>(source->count));
    CopyBlockContents(block, source, copied);
  }
  for (int k = copied; k < count; ++k) Append(block, from.FieldRef(k), from.IsPresentEmpty(k));
  for (int k = count; k < own; ++k) {
    if (k < clearTo)
      Append(block, std::string_view(), false);
    else
      Append(block, FieldRef(k), IsPresentEmpty(k));
  }
  Free();
  m_pBlock = block;
  AssertPacked();
}

void CBibRecord::SwapFields(int i, int j) {
  const int count = FieldCount();
  if (i < 0 || j < 0 || i >= count || j >= count) return;
  const Slot slotI = SlotOf(m_pBlock, i);
  SetSlot(m_pBlock, i, SlotOf(m_pBlock, j));
  SetSlot(m_pBlock, j, slotI);
  AssertPacked();
}

void CBibRecord::Reset() {
  m_nType = 0;
  m_strTypeName.clear();
  m_strExtra.clear();
  m_strLeading.clear();
  m_source = {};
  m_strInside.clear();
  m_bSelected = true;
  m_bWasSelected = true;
  Free();
}
