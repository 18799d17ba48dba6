#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/bib_database.h"
#include "model/database_mode.h"

class CLitmarkDoc;

/// Whether two records hold the same: type, key, every slot with its
/// present-empty mark (a slot one lacks counts as empty), and the texts of
/// the file they keep. The selection marks, which no file holds, are not
/// compared.
bool SameRecord(const CBibRecord& a, const CBibRecord& b);

/// What a record takes of memory, near enough to count a history by.
std::size_t RecordBytes(const CBibRecord& record);

/// The document apart from its records, as one value: the parts a change
/// may touch besides the records (small, next to them), taken whole.
struct DocumentParts {
  std::vector<std::string> macroNames;
  std::vector<std::string> macroValues;
  std::string preamble;
  std::string trailingText;
  std::string unreadText;
  FileForm form;
  /// The entry types, which Add Field, a field swap, a type change and the
  /// database's mode change.
  std::vector<CBibRecord> types;
  DatabaseMode mode = DatabaseMode::kBibTeX;
  std::string modeReason;

  /// The parts as document holds them now.
  static DocumentParts Of(CLitmarkDoc& document);
  bool operator==(const DocumentParts& other) const;
  std::size_t Bytes() const;
};

/// One step of the undo history: what one change did to the document, held
/// so that it can be taken back and made again any number of times. The
/// step holds the side of each part that the document does not: after the
/// change (as recorded) the records it removed and the contents the changed
/// records had before; once undone, the records it inserted and the
/// contents they had after.
///
/// Forward the change is, in this order: the records at removedAt (indexes
/// of the list before) leave the list; the kept records from orderFrom on
/// are put in the order order gives; the records inserted come in at
/// insertedAt (indexes of the list after); the records at changedAt
/// (indexes after) trade contents with changed; the parts trade with parts.
/// Backward is the same taken back in the opposite order.
class UndoStep {
 public:
  explicit UndoStep(std::string name) : m_strName(std::move(name)) {}

  const std::string& Name() const { return m_strName; }
  /// The memory the step holds, counted against the history's limit.
  std::size_t Bytes() const { return m_nBytes; }
  /// Whether the step changes nothing.
  bool IsEmpty() const;

  /// Takes the change back; the document must be as the change left it.
  /// The cursor goes back where it stood before the change. False, changing
  /// nothing, when the records are not as many as the change left (they
  /// were changed behind the history's back).
  [[nodiscard]] bool Undo(CLitmarkDoc& document);
  /// Makes the change again; the document must be as it was before it.
  [[nodiscard]] bool Redo(CLitmarkDoc& document);

  // Filled by the recorder that watched the change.
  std::vector<int> m_removedAt;
  std::vector<std::unique_ptr<CBibRecord>> m_removed;
  int m_nOrderFrom = 0;
  std::vector<int> m_order;  // empty: the kept records keep their order
  std::vector<int> m_insertedAt;
  std::vector<std::unique_ptr<CBibRecord>> m_inserted;
  std::vector<int> m_changedAt;
  std::vector<CBibRecord> m_changed;
  std::optional<DocumentParts> m_parts;
  RecordCursor m_cursorBefore;
  RecordCursor m_cursorAfter;
  int m_nCountBefore = 0;  // the records before the change and after it
  int m_nCountAfter = 0;

  /// Counts what the step holds in either state, records standing as the
  /// change left them.
  void CountBytes(const CBibDatabase& records);

 private:
  void SwapChanged(CBibDatabase& records);
  static void SwapParts(CLitmarkDoc& document, DocumentParts& parts);
  static void PlaceCursor(CBibDatabase& records, const RecordCursor& cursor);

  std::string m_strName;
  std::size_t m_nBytes = 0;
};
