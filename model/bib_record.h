#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

/// A text that most records leave empty: a pointer, with nothing allocated
/// while the text is empty, where a string takes four times the room in
/// every record. It reads as a const std::string.
class RareText {
 public:
  RareText() = default;
  RareText(const RareText& other) { *this = other.str(); }
  RareText(RareText&& other) noexcept = default;
  RareText& operator=(const RareText& other) {
    if (this != &other) *this = other.str();
    return *this;
  }
  RareText& operator=(RareText&& other) noexcept = default;
  RareText& operator=(std::string_view text) {
    if (text.empty())
      m_p.reset();
    else if (m_p)
      m_p->assign(text);
    else
      m_p = std::make_unique<std::string>(text);
    return *this;
  }
  RareText& operator=(const char* text) { return *this = std::string_view(text); }
  RareText& operator=(std::string&& text) {
    if (text.empty())
      m_p.reset();
    else
      m_p = std::make_unique<std::string>(std::move(text));
    return *this;
  }
  RareText& operator+=(std::string_view text) {
    if (m_p)
      m_p->append(text);
    else
      *this = text;
    return *this;
  }
  RareText& operator+=(char c) { return *this += std::string_view(&c, 1); }

  bool empty() const { return !m_p; }
  std::size_t size() const { return m_p ? m_p->size() : 0; }
  void clear() { m_p.reset(); }
  const std::string& str() const { return m_p ? *m_p : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return str(); }     // NOLINT(google-explicit-constructor)
  friend bool operator==(const RareText& a, std::string_view b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const RareText& text);

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::unique_ptr<std::string> m_p;  // null while the text is empty
};

/// Which place of a file's kept layout (LayoutSource) a record was read
/// from: the part of the read that noted it (a number no other read, nor
/// another part of this one, has) and the place's index among that part's.
/// A plain value, copied with the record: a copy found in a database whose
/// layout lacks its part has no place there.
struct SourcePlace {
  std::uint32_t part = 0;  // 0: no place
  std::uint32_t index = 0;
  explicit operator bool() const { return part != 0; }
};

/// One record. In a records database it is a bibliography entry whose slot i
/// holds the value of field i of its entry type; in the definitions database
/// it is an entry type whose slots hold its field names.
///
/// A record has a slot for every field of its type up to its last field,
/// most of them empty, and a large file has a hundred thousand records or
/// more: all the slots and their texts live in one block of memory per
/// record, a text beside the next, instead of a string with its own heap
/// block for each slot. A text given to a slot that does not fit in its old
/// place goes after the others while the block has room; when it has none,
/// the block is made again with the texts packed and room to spare. A text
/// FieldRef gives is therefore valid only until the record is next changed.
/// A block with room for less than 32 KB of text, as nearly every record's
/// is, keeps each slot in 4 bytes, a larger one in 8.
class CBibRecord {
 public:
  explicit CBibRecord(int type = 0) : m_nType(type) {}
  CBibRecord(const CBibRecord& other);
  CBibRecord(CBibRecord&& other) noexcept;
  CBibRecord& operator=(const CBibRecord& other);
  CBibRecord& operator=(CBibRecord&& other) noexcept;
  ~CBibRecord();

  /// 0 <= i < count sets slot i; i == count appends a slot; anything else is
  /// ignored, so the slot array never has gaps. Text clears the slot's
  /// present-empty mark; empty text leaves the mark as it is, so that writing
  /// a shown record back unchanged keeps its empty fields, while a field whose
  /// text is taken away (it had no mark) is dropped. The value may be a text
  /// of this record.
  void SetField(int i, std::string_view value);
  /// Copy of slot i, or empty text when there is no such slot.
  std::string GetField(int i) const { return std::string(FieldRef(i)); }
  /// Slot i without a copy, valid until the record changes; empty text when
  /// there is no such slot. In the header: the reader and the search ask for
  /// every slot of every record.
  std::string_view FieldRef(int i) const {
    if (!m_pBlock || i < 0 || static_cast<std::uint32_t>(i) >= m_pBlock->count) return {};
    const Slot slot = SlotOf(m_pBlock, i);
    return {Bytes() + slot.offset, slot.size & kSizeMask};
  }
  int FieldCount() const { return m_pBlock ? static_cast<int>(m_pBlock->count) : 0; }
  /// The number of slots, from the first on, that hold text: the position of
  /// the first one that holds none, or the count.
  int LeadingTexts() const;
  /// One past the last slot below limit that holds text or is marked present
  /// and empty; 0 when there is none.
  int UsedSlotsBelow(int limit) const;

  /// True when slot i is a field that is present with an empty value (the
  /// file held it so): it is kept and written back, where an empty slot
  /// without the mark is no field at all. Only ever set while the slot is
  /// empty.
  bool IsPresentEmpty(int i) const {
    return m_pBlock && i >= 0 && static_cast<std::uint32_t>(i) < m_pBlock->count &&
           SlotOf(m_pBlock, i).size == kPresentEmpty;
  }
  /// Sets or clears the present-empty mark of slot i; setting it also
  /// empties the slot. i == count appends an empty slot first; any other
  /// position is ignored.
  void MarkPresentEmpty(int i, bool present);
  /// Slot i becomes slot j of from, value and mark.
  void CopyField(int i, const CBibRecord& from, int j);
  /// What CopyField(k, from, k) does for each k below count in turn, and then
  /// emptying and unmarking each slot from count up to clearTo that the record
  /// has; the slots after those stay. In one pass, where copying slot by slot
  /// could move the record's texts once for every slot.
  void CopyFields(const CBibRecord& from, int count, int clearTo = 0);
  /// Slots i and j, both below the count, trade value and mark; anything
  /// else is ignored.
  void SwapFields(int i, int j);

  /// The memory that holds the slots and their texts, as it lies: the same
  /// bytes mean the same slots, so a record whose bytes are those it had
  /// is known unchanged without a look at each slot (other bytes may still
  /// hold the same slots).
  std::string_view SlotBytes() const {
    if (!m_pBlock) return {};
    const char* start = reinterpret_cast<const char*>(m_pBlock);
    return {start, static_cast<std::size_t>(Bytes() + m_pBlock->used - start)};
  }

  /// Type 0, no slots, no type name, extra, leading or inside text, both
  /// marks set.
  /// The key stays.
  void Reset();

  int m_nType;
  bool m_bSelected = true;
  bool m_bWasSelected = true;
  /// Text of the file kept after the record; for an entry type, its fields'
  /// kind letters.
  RareText m_strExtra;
  /// Free text of the file between the record before and this one (a
  /// comment, an entry of an undefined type): it explains what follows, so
  /// it goes wherever the record goes. Written before the record. Kept in
  /// the list only: the working record never carries it.
  RareText m_strLeading;
  /// Text of the file the reader could not take into the record's fields,
  /// kept inside the record after them, before its closing bracket, so
  /// that other programs read on where they read on before.
  RareText m_strInside;
  /// The name of an entry type; records leave it empty.
  RareText m_strTypeName;
  std::string m_strKey;
  /// Where the record stood in the file, while the file's layout is kept;
  /// none for a record that was not read from the open file. Kept in the
  /// list only, as the leading text.
  SourcePlace m_source;

 private:
  // A slot's text is at offset in the block's text area; size holds its
  // length, or the present-empty mark alone for a marked (so empty) slot.
  struct Slot {
    std::uint32_t offset;
    std::uint32_t size;
  };
  static constexpr std::uint32_t kPresentEmpty = 0x80000000u;
  static constexpr std::uint32_t kSizeMask = kPresentEmpty - 1;
  // A slot as a block with little room keeps it; its size has the mark in
  // its top bit too.
  struct NarrowSlot {
    std::uint16_t offset;
    std::uint16_t size;
  };
  static constexpr std::uint32_t kNarrowRoom = 0x7FFF;
  static constexpr std::uint16_t kNarrowPresentEmpty = 0x8000;

  // The block begins with this; then come capacity slots, of which count
  // are in use, and then room for room bytes of text, of which the first
  // used are taken (by the slots' texts and by texts they no longer hold).
  // The room tells whether the slots are narrow.
  struct Block {
    std::uint32_t count;
    std::uint32_t capacity;
    std::uint32_t used;
    std::uint32_t room;
  };

  static std::size_t SlotSize(std::size_t room) {
    return room <= kNarrowRoom ? sizeof(NarrowSlot) : sizeof(Slot);
  }
  static Slot SlotOf(const Block* block, int i) {
    if (block->room <= kNarrowRoom) {
      const NarrowSlot slot = reinterpret_cast<const NarrowSlot*>(block + 1)[i];
      return {slot.offset, slot.size == kNarrowPresentEmpty ? kPresentEmpty : slot.size};
    }
    return reinterpret_cast<const Slot*>(block + 1)[i];
  }
  static void SetSlot(Block* block, int i, Slot slot) {
    if (block->room <= kNarrowRoom) {
      const std::uint16_t size =
          slot.size == kPresentEmpty ? kNarrowPresentEmpty : static_cast<std::uint16_t>(slot.size);
      reinterpret_cast<NarrowSlot*>(block + 1)[i] = NarrowSlot{static_cast<std::uint16_t>(slot.offset), size};
    } else {
      reinterpret_cast<Slot*>(block + 1)[i] = slot;
    }
  }
  static char* BytesOf(Block* block) {
    return reinterpret_cast<char*>(block + 1) + block->capacity * SlotSize(block->room);
  }
  const char* Bytes() const {
    return reinterpret_cast<const char*>(m_pBlock + 1) + m_pBlock->capacity * SlotSize(m_pBlock->room);
  }
  char* Bytes() { return BytesOf(m_pBlock); }

  /// Slot i (at most the count) gets value and the mark (only for an empty
  /// value).
  void Put(int i, std::string_view value, bool mark);
  /// Slot i (at most the count) gets value and mark in a new block with the
  /// texts packed and room for more.
  void PutGrowing(int i, std::string_view value, bool mark);
  /// CopyFields in the record's own block, when that can be done.
  bool CopyFieldsInPlace(const CBibRecord& from, int count, int clearTo);
  static Block* NewBlock(std::size_t capacity, std::size_t room);
  /// The whole text area of from and its first count slots, as they lie, in
  /// to, which has the room and the slots for them.
  static void CopyBlockContents(Block* to, const Block* from, int count);
  /// Appends slot text to block, which has room for it.
  static void Append(Block* block, std::string_view text, bool mark);
  void Free();
  /// In a debug build, asserts what every change keeps true of the block:
  /// its slots lie within the text it has used, which lies within its room,
  /// and only an empty slot is marked present.
  void AssertPacked() const;

  Block* m_pBlock = nullptr;
};
