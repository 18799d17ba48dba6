#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/undo_step.h"

class CLitmarkDoc;

/// The document's changes as named steps, to be taken back (Undo) and made
/// again (Redo) in order. It holds the newest 1,000 steps, fewer when they
/// take more than 256 MB (the newest one always), and knows which step the
/// file was last saved at, so that the document counts as modified exactly
/// when it stands elsewhere.
class UndoHistory {
 public:
  static constexpr std::size_t kMaxSteps = 1000;
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

  bool CanUndo() const { return m_nDone > 0; }
  bool CanRedo() const { return m_nDone < m_steps.size(); }
  /// The name of the step Undo takes back ("Typing in title"); empty when
  /// there is none.
  std::string UndoName() const;
  std::string RedoName() const;
  /// Takes back the newest step done; false when there is none, or when
  /// the records do not fit it (changed behind the history's back): the
  /// history is then emptied, the user told why, and nothing changes.
  bool Undo(CLitmarkDoc& document);
  /// Makes the step undone last again; false as for Undo.
  bool Redo(CLitmarkDoc& document);

  /// The newest step done; the steps undone are gone. An empty step is
  /// dropped.
  void Add(std::unique_ptr<UndoStep> step);
  /// Forgets every step, the document standing as it was saved (New, Open).
  void Clear();
  /// The document now stands as its file holds it.
  void MarkSaved() { m_saved = m_nDone; }
  /// No step leads back to what the file holds (a recovered text).
  void MarkUnsaved() { m_saved.reset(); }
  bool IsAtSaved() const { return m_saved == m_nDone; }

  std::size_t StepCount() const { return m_steps.size(); }
  /// Other limits than kMaxSteps and kMaxBytes (for tests).
  void SetLimits(std::size_t maxSteps, std::size_t maxBytes) {
    m_nMaxSteps = maxSteps;
    m_nMaxBytes = maxBytes;
  }
  std::size_t Bytes() const { return m_nBytes; }

  /// Called before a step is recorded or one is undone or redone: the
  /// desktop's record form ends there the run of typing under way, which
  /// becomes a step of its own.
  void SetPendingEditsHook(std::function<void()> hook) { m_pendingEdits = std::move(hook); }
  void TakePendingEdits();

  /// Whether a recorder is watching a change: a recorder made while one is
  /// records nothing of its own, the change being part of the outer one.
  bool IsRecording() const { return m_nRecording > 0; }

 private:
  friend class StepRecorder;
  void DropOldest();
  void Abandon(CLitmarkDoc& document);

  std::vector<std::unique_ptr<UndoStep>> m_steps;
  std::size_t m_nDone = 0;  // the steps before this one are done
  std::optional<std::size_t> m_saved = std::size_t{0};
  std::size_t m_nBytes = 0;
  std::function<void()> m_pendingEdits;
  bool m_bTakingPendingEdits = false;
  int m_nRecording = 0;
  std::size_t m_nMaxSteps = kMaxSteps;
  std::size_t m_nMaxBytes = kMaxBytes;
};

/// What a change may alter of the records, so that watching it costs only
/// what it can touch.
enum class StepScope {
  /// The current record's contents (typing, the key, the type, a field
  /// swap, the record's source read back).
  kCurrentRecord,
  /// Records added, removed and reordered, and the current record's
  /// contents (add, insert, delete, cut, paste, import, sort).
  kRecordList,
  /// Anything: the contents of every record are copied first (the batch
  /// changes).
  kEverything,
};

/// Watches one change of a document and makes it one step of its history,
/// named name: made before the change (it takes what the scope says may
/// change, and the parts, of the document as it stands), finished after it.
/// The entry types, macros, preamble and mode are always watched. Finish
/// adds the step when anything changed and sets the document's modified
/// flag as the history says; a recorder destroyed unfinished (the change
/// threw) finishes then, so the history never loses a change it watched.
class StepRecorder {
 public:
  StepRecorder(CLitmarkDoc& document, StepScope scope, std::string name);
  ~StepRecorder();
  StepRecorder(const StepRecorder&) = delete;
  StepRecorder& operator=(const StepRecorder&) = delete;

  /// A name found only once the change is known ("Paste 2 records").
  void SetName(std::string name) { m_strName = std::move(name); }
  /// Ends the watch; true when a step was added.
  bool Finish();

 private:
  std::unique_ptr<UndoStep> MakeStep();

  CLitmarkDoc& m_document;
  StepScope m_scope;
  std::string m_strName;
  bool m_bActive;  // false inside another recorder
  bool m_bFinished = false;
  std::vector<const CBibRecord*> m_before;  // the list as it was (not for kCurrentRecord)
  int m_nCountBefore = 0;
  std::vector<CBibRecord> m_copies;        // for kEverything: every record, in list order
  const CBibRecord* m_pCurrent = nullptr;  // the current record, and what it held
  std::optional<CBibRecord> m_current;
  std::vector<std::unique_ptr<CBibRecord>> m_letGo;  // what the list let go of meanwhile
  std::optional<DocumentParts> m_parts;
  RecordCursor m_cursor;
};

/// Takes back the newest step of document's history and shows its result:
/// the records as they were, the cursor where it stood, the modified flag
/// as the history says. False when there was nothing to take back.
bool UndoDocumentStep(CLitmarkDoc& document);
bool RedoDocumentStep(CLitmarkDoc& document);
