#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "model/bib_record.h"
#include "model/key_index.h"
#include "model/record_list.h"
#include "model/text.h"
#include "model/verbatim_fields.h"

/// How the reader reads into a database: values set before a read, which a
/// read on every core hands to each of its pieces whole.
struct ReaderSettings {
  /// Default capacity of one entry, in characters.
  static constexpr int kDefaultBufferSize = 1000000;

  bool m_bAppend = true;
  bool m_bTranslate = true;
  bool m_bKeepTogether = true;
  /// Setting "Keep Layout": a read into an empty database keeps the file's
  /// text and where each record stood in it (m_pLayout), for a save that
  /// changes only what the user changed.
  bool m_bKeepLayout = false;
  int m_nBufferSize = kDefaultBufferSize;
  /// Setting "Write Accents As" is "TeX": the writer writes the accented
  /// letters it knows as TeX forms, and the reader may turn TeX forms into
  /// characters (m_bTranslate). Otherwise ("UTF-8") neither happens: values
  /// keep the TeX forms and the characters the file has, and are written so.
  bool m_bAccentsAsTeX = true;
  /// Setting "Verbatim Fields": values read and written as they stand.
  VerbatimFields m_verbatimFields;

  /// Whether the reader turns TeX forms in text fields into characters.
  bool TranslatesAccents() const { return m_bTranslate && m_bAccentsAsTeX; }
};

/// What a read learns of the file's form, which the writer keeps.
struct FileForm {
  /// The encoding the file was read in; the writer writes in it when it can.
  text::Encoding m_encoding;
  /// Bytes of the file that were not UTF-8 in a file read as UTF-8; each is
  /// kept as it was and written back unchanged.
  std::size_t m_nStrayBytes = 0;
  /// The file read in breaks its lines with CR LF; the writer does too.
  bool m_bCrLf = false;
};

/// A macro as the file defined it: the value as stored and as it was
/// written, before its accents were translated. A save writes a macro whose
/// value is still the one read with the text it was written with, so that
/// reading translates nothing a save then writes otherwise.
struct MacroAsRead {
  std::string name;
  std::string value;
  std::string written;
};

/// Where a record's entry stands in the text of the file it was read from,
/// kept while the file's layout is kept (LayoutSource): a save writes an
/// unchanged record as those bytes, and a changed one as those bytes with
/// only its changes made in them. A record of several that one entry text
/// made (where a closing bracket was forgotten) has no bytes of its own:
/// its place then spans that entry text.
struct SourceSpan {
  static constexpr std::uint64_t kShared = std::uint64_t{1} << 63;
  /// The record had free texts as read (most have none): their hash is its
  /// part's (PlacePart::textsHashes).
  static constexpr std::uint64_t kTexts = std::uint64_t{1} << 62;

  std::uint64_t from = 0;  // the entry's "@", with the marks above
  std::uint64_t end = 0;   // one past its closing bracket: where the text after it begins
  std::uint64_t quickHash =
      0;  // the record's entry as its memory held it when read (layout::QuickHash)

  bool OwnBytes() const { return (from & kShared) == 0; }
  bool HadTexts() const { return (from & kTexts) != 0; }
  std::uint64_t Start() const { return from & ~(kShared | kTexts); }
};

/// The places one part of a read noted (SourcePlace::part), in file order:
/// the records it read; the first is the file's record number first (from
/// 0) of those with a place.
struct PlacePart {
  std::uint32_t id = 0;
  std::size_t first = 0;
  std::vector<SourceSpan> places;
  /// The hashes of the free texts of the places marked kTexts as read
  /// (layout::TextsHash), by their index, in ascending order.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> textsHashes;
};

/// The text of a file read with its layout kept, shared and never changed
/// once read: the places of its records point into it. Before the first
/// record stand the preamble and the macros, after the last one the text
/// after the records; the hashes say what these were as read.
struct LayoutSource {
  std::string_view text;          // the file's text as read, UTF-8: in bytes or decoded
  std::unique_ptr<char[]> bytes;  // a copy of the file's bytes read as they are
  std::string decoded;            // or the text decoded from them
  std::size_t headEnd = 0;        // the first record's "@", or the text's end
  std::size_t tailStart = 0;      // one past the last record's closing bracket
  /// The places of the records read, by the parts of the read that noted
  /// them, in file order; each part's index in parts by its id, in
  /// ascending order of id.
  std::vector<PlacePart> parts;
  std::vector<std::pair<std::uint32_t, std::size_t>> partsById;
  std::size_t records = 0;  // records read with a place: all the parts' places
  std::uint64_t preambleHash = 0;
  std::uint64_t trailingHash = 0;
  std::uint64_t unreadHash = 0;
  std::vector<std::string> macroNames;  // as read, in file order
  std::vector<std::string> macroValues;
  /// The @STRING entries that defined them (outside the records): where
  /// each begins and ends, in file order.
  std::vector<std::pair<std::size_t, std::size_t>> macroEntries;
};

/// A bibliography database: the record list with its working record, the
/// link to the definitions database, the @STRING macros, the preamble and
/// the reader's settings.
///
/// The program uses two: the definitions database (no m_pTypes), whose
/// records are entry types, and the records database, whose m_pTypes points
/// at the definitions database to name the fields of its records.
class CBibDatabase : public CRecordList, public ReaderSettings, public FileForm {
 public:
  explicit CBibDatabase(Messages* messages = nullptr) : CRecordList(messages) {}

  ReaderSettings& Settings() { return *this; }
  const ReaderSettings& Settings() const { return *this; }
  FileForm& Form() { return *this; }
  const FileForm& Form() const { return *this; }

  // Field and type operations; all work on m_work.
  /// Name and value of slot i of the working record, valid until the
  /// definitions' or the record's working record changes.
  std::string_view FieldName(int i) const;
  std::string_view FieldValue(int i) const { return m_work.FieldRef(i); }
  void SetFieldName(int i, std::string_view name);
  int SlotCount() const;
  const std::string& TypeName() const;
  void SyncTypes();
  int TypeIndex(std::string_view name);
  const std::vector<std::string>& TypeNames();
  const std::vector<std::string>& TypeLabels();

  // Working record and cursor.
  void StoreRecord();
  void LoadRecord(bool sync);
  void GoFirst(bool sync);
  void GoLast(bool sync);
  void GoNext(bool wrap);
  void GoPrev(bool wrap);
  void GoToNumber(int number, bool sync);
  void AddRecord(bool sync, bool typeZero);
  void InsertRecord(bool sync);
  /// 1 when records remain; 0 when the list became empty and a new empty
  /// record of type 0 took the deleted one's place.
  int DeleteRecord();
  void MarkCurrent(bool flag);
  void SetAllMarks(bool flag);
  /// Stable sort; compare is negative, zero or positive like strcmp.
  void Sort(const std::function<int(const CBibRecord&, const CBibRecord&)>& compare);
  /// Sort(CompareKeys), computing each key's collation key once.
  void SortByKey();
  /// Stable sort by the text sortText gives each record, in the order of
  /// text::CompareKeys; descending reverses that order, records of equal
  /// texts keeping theirs. The cursor stays at its index, as with Sort.
  void SortByText(const std::function<std::string_view(const CBibRecord&)>& sortText, bool descending);
  std::string StatusText() const;
  /// The line break the writer makes: the file's own, "\r\n" when the
  /// file's first line feed follows a carriage return, otherwise "\n", as for
  /// a new document.
  std::string_view LineBreak() const { return m_bCrLf ? "\r\n" : "\n"; }
  /// Text typed by the user with each of its line breaks (CR LF, CR or LF)
  /// made the document's line break, as a multi-line field stores it.
  std::string WithLineBreaks(std::string_view typed) const;

  /// Empties records, macros, preamble, the text after the records and the
  /// unread rest, sets the encoding back to UTF-8 without stray bytes and
  /// the line break back to LF, and resets the working record. On the definitions database it also
  /// empties the type caches, so a changed definitions file is seen at the
  /// next read.
  void Clear();

  // Entry types (work on the records database's working record).
  int ChangeType(int newType);
  void SwapFields(int i, int j);

  // Search. Positions count characters.
  bool MatchCurrent(int& field, int& position, std::string_view pattern, bool matchCase);
  bool Find(int& field, int& position, std::string_view pattern, bool fromBeginning,
            bool backward, bool matchCase, bool selectionOnly, bool markAll);

  // Keys held by more than one record. BibTeX wants each key once, but a
  // shared key is only pointed out, never refused.
  /// The number (from 1) of the first other record that holds the key of the
  /// record at index; nothing for an empty key or one no other record holds.
  std::optional<int> OtherRecordWithKey(int index);
  /// When the record at index shares its key, says so as a status text:
  /// "Key %1 is also used by record %2.". True when it does.
  bool ReportSharedKey(int index);
  /// ReportSharedKey for the first record of the indexes [first, last) whose
  /// key is shared: the records a paste or an import has just added.
  bool ReportFirstSharedKey(int first, int last);
  /// StoreRecord, then ReportSharedKey for the current record when the store
  /// gave it a key it did not have. The path by which a user's edit of a
  /// record reaches the list.
  void StoreRecordCheckingKey();
  /// Puts stored, a copy of the current record taken before a StoreRecord,
  /// back in its place, undoing that store and its change of key.
  void PutBackStored(const CBibRecord& stored);
  /// After keys were changed straight in the list (records taken out, put
  /// in or given other contents): the index of keys starts again.
  void ForgetKeyIndex() { m_keys.Invalidate(); }

  // The reader's pending error.
  std::string GetError() const { return m_strError; }
  void SetError(std::string_view error) { m_strError = error; }

  CBibRecord m_work{0};
  CBibDatabase* m_pTypes = nullptr;  // not owned
  std::vector<std::string> m_astrTypeNames;
  std::vector<std::string> m_astrTypeLabels;
  std::vector<std::string> m_astrMacroNames;
  std::vector<std::string> m_astrMacroValues;
  std::string m_strPreamble;
  /// The free text after the last record: written after the records,
  /// whatever their order. While a read goes on, the text between entries
  /// that waits for the record after it.
  std::string m_strTrailingText;
  /// The file's own text from where a read stopped early to its end; written
  /// back after the last record so that nothing of the file is lost.
  std::string m_strUnreadText;
  std::string m_strError;
  /// The macros the read defined, as written (see MacroAsRead).
  std::vector<MacroAsRead> m_macrosAsRead;
  /// The file's text and layout as read, with m_bKeepLayout; null otherwise.
  std::shared_ptr<const LayoutSource> m_pLayout;
  /// While a read keeps the layout: where the @STRING entries it read begin
  /// and end (LayoutSource::macroEntries).
  std::vector<std::pair<std::size_t, std::size_t>> m_macroEntriesRead;
  /// While a read keeps the layout: the places of the records it read, by
  /// the parts of the read that noted them, in file order (their first
  /// record numbers are known once the read is over).
  std::vector<PlacePart> m_placesRead;
  /// The threads the jobs over every record (read, write, sort, search,
  /// filter, duplicates) run on; 0: one per core the process may use.
  unsigned m_nThreads = 0;

 private:
  KeyIndex m_keys;  // follows StoreRecord, DeleteRecord and Clear once built

  CBibDatabase& Root();
  const KeyIndex& Keys();
  void FillTypeCache(std::vector<std::string>& cache, bool labels);
};

/// Key order of two records: text::CompareKeys on their keys.
int CompareKeys(const CBibRecord& a, const CBibRecord& b);
