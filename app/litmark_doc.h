#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/document_base.h"
#include "app/file_opener.h"
#include "app/file_stamp.h"
#include "app/recovery_files.h"
#include "app/safe_save.h"
#include "app/undo_history.h"
#include "bibtex/text_reader.h"
#include "model/bib_database.h"
#include "model/database_mode.h"

class ByteSink;
class CSettingsFile;
class FileChooser;
class Messages;
class WaitCursor;
namespace exchange {
struct ImportResult;
}

/// A document, one for each window: the open bibliography and the
/// entry-type definitions it is edited with.
class CLitmarkDoc : public CDocumentBase {
 public:
  /// definitionsPath is the program directory's "Litmark.bib"; New reads the
  /// file named by "Files"/"Field Definitions" instead when that is set.
  /// The records database takes "Translate" and "Keep Together" from the
  /// settings at once, so that Import and field swaps in a new document
  /// follow the user's settings.
  CLitmarkDoc(CSettingsFile& settings, Messages& messages, FileChooser& chooser,
              WaitCursor& waitCursor, std::string definitionsPath);
  ~CLitmarkDoc() override;

  /// Reloads the definitions and leaves one empty record. When the
  /// definitions cannot be read the document stays as it was.
  [[nodiscard]] bool OnNewDocument();
  /// New, then the file's records, read in encoding or, without one, in the
  /// encoding the bytes are most likely in. On failure the document is new
  /// and empty. A file that looks binary is read only when the user agrees;
  /// when not, the document stays as it was. With recovery files on, the
  /// file's recovery file is offered instead of it, also when the file is
  /// gone (taken, its text is the file to be made again).
  [[nodiscard]] bool OnOpenDocument(const std::string& path,
                                    const std::optional<text::Encoding>& encoding = std::nullopt);
  /// Whether the last OnOpenDocument returned false because the user chose
  /// not to open the file: nothing failed, and nothing is to be reported.
  bool DeclinedLastOpen() const { return m_bDeclinedOpen; }
  /// Writes the records to path without ever harming the file there on
  /// failure, and remembers the stamp of what it wrote. A link at path is
  /// followed, or replaced by the new file, as atLink says.
  [[nodiscard]] bool OnSaveDocument(const std::string& path, AtLink atLink = AtLink::Follow);
  void DeleteContents();
  /// Save to the document's path; Save As when there is none or its file is
  /// gone (unless it is the file StartNewFile named). A file or folder that
  /// cannot be written is said so ("%1 cannot be written: ...") before Save
  /// As asks for another name. Saving over the document's own file asks
  /// first when another program changed it, or put a link to another file
  /// in its place; the first save over an existing file after Open or New
  /// keeps its old bytes as FILE.bak ("Files"/"Backup").
  [[nodiscard]] bool SaveDocument();
  [[nodiscard]] bool SaveDocumentAs();
  /// Inserts the records of a file the user chooses before the current
  /// record, which stays current behind them: BibTeX, or RIS, EndNote,
  /// MEDLINE or CSL-JSON by the file's extension or, when that says nothing,
  /// by its text.
  void ImportFile();
  /// Inserts the records of a BibTeX text (or one of the other formats
  /// Import reads) before the current record, which
  /// stays current behind them, as Import does with a file's, and says how
  /// many came in. Returns that number. A text without records, or one the
  /// reader cannot read, changes nothing: the user is told why and 0 is
  /// returned.
  int PasteText(std::string_view text);
  /// New, named after path, a file that does not exist yet: the first Save
  /// creates it. Says so in the status bar, and offers what a recovery file
  /// of that name holds.
  [[nodiscard]] bool StartNewFile(const std::string& path);
  /// Says in the status bar where a recovery file left by an untitled
  /// document lies, when there is one: at a start that opens a file, which
  /// does not offer it.
  void MentionUntitledRecovery();
  void GoToText(const std::string& text);
  std::string GetBibliographyName() const;
  /// The records the file holds: 0 for the one empty record of a document
  /// without any.
  int RecordCount();
  /// What Open read, for the status bar: "3 Records and 1 String macro
  /// loaded."; a file without records says what the one empty record is.
  std::string LoadedCountText();

  /// Asks "Save changes to %1?" for a modified document and saves on Yes.
  /// False when the user cancelled (or the save failed): the command that
  /// would discard the document stops. No discards the changes on purpose,
  /// and the recovery file goes with them.
  bool SaveModified();

  /// Keeps recovery files of the modified document in folder (the desktop
  /// program's "recovery/"); without it there are none, and nothing is
  /// offered at Open. untitledNumber tells the untitled documents of one
  /// program apart (one for each window).
  void SetRecoveryFolder(std::string folder, int untitledNumber = 0);
  /// The desktop calls this every few seconds: while the document is
  /// modified its recovery file is written every "Settings"/"Autosave
  /// Seconds" (0: never).
  void OnAutosaveTimer(std::chrono::steady_clock::time_point now);
  /// Writes the records to the recovery file now; false when there is no
  /// recovery folder or the write failed.
  [[nodiscard]] bool WriteRecoveryFile();
  /// At start-up: offers the text an untitled document of a program that
  /// ended without saving it left. True when it became the document.
  bool RecoverUntitled();
  /// Whether there is such a text to offer (one more, after the first
  /// window took one: a program with several untitled windows left several).
  bool HasUntitledRecovery() const;
  /// When the main window is activated: if another program changed the
  /// document's file, an unmodified document asks to reload it (once for
  /// each change); a modified one waits for Save to ask. True when the
  /// document was reloaded.
  bool CheckFileOnDisk();

  /// New reads this text instead of any definitions file (for front ends
  /// that must not depend on, or create, files of their own).
  void SetBuiltInDefinitions(std::string text) { m_builtInDefinitions = std::move(text); }
  /// The definitions file New reads: "Files"/"Field Definitions" when set,
  /// else the program directory's "Litmark.bib".
  std::string DefinitionsPath() const;
  /// "Settings"/"Buffer Size"; a value of 0 or less means the default.
  int BufferSizeSetting() const;
  /// The reader's settings for opening a file: appending, with the user's
  /// choices of translation, line keeping and buffer size.
  ReaderSettings OpenSettings() const;

  /// Called before the document decides whether it holds changes it would
  /// lose (the "Save changes" question, a reload of its file): a desktop's
  /// record form hands over there the text typed into it and not yet taken.
  void SetEditsCollector(std::function<void()> collect) { m_collectEdits = std::move(collect); }
  /// Tells Save As which files another document (another window) has open:
  /// a name taken there is refused, and another asked for.
  void SetOpenElsewhereCheck(std::function<bool(const std::string& path)> check) {
    m_isOpenElsewhere = std::move(check);
  }
  /// Takes over what the edits collector holds, as SaveModified does first.
  void CollectEdits() {
    if (m_collectEdits) m_collectEdits();
  }

  /// Whether Open and Save remember what the file held (its size, time and
  /// hash), for telling later whether another program changed it. On by
  /// default; a program that never asks about such changes saves itself
  /// hashing every file twice.
  void SetStampsFiles(bool stamps) { m_bStampsFiles = stamps; }

  /// Open takes every file for a database of mode, whatever it holds
  /// (nullopt, the default: the mode its contents show).
  void SetOpeningMode(std::optional<DatabaseMode> mode) { m_openingMode = mode; }

  /// Opens the files the document reads through opener from now on (one
  /// that outlives the document); until then through the system.
  void SetFileOpener(FileOpener& opener) { m_pFiles = &opener; }

  /// The database's mode: BibTeX for a new document; after Open the mode
  /// the file's contents show, or the mode the user chose since. In
  /// biblatex mode the types of the definitions that are copies of the
  /// built-in BibTeX ones have biblatex's fields, and biblatex's types the
  /// definitions lack are added; the types the user changed win.
  DatabaseMode Mode() const { return m_mode; }
  /// Why Open took the file for a biblatex database ("the entry type
  /// online"); empty when it did not.
  const std::string& ModeReason() const { return m_strModeReason; }
  /// The user's choice of mode: records it in the file's text as a
  /// litmark-mode comment (replacing one that is there), fits the
  /// definitions to it (as Open does; a biblatex type the records may use
  /// stays in BibTeX mode) and marks the document modified. False, changing
  /// nothing, when the database is in that mode already.
  bool ChangeDatabaseMode(DatabaseMode mode);

  /// The changes since New or Open, to be undone and redone; Save marks
  /// where the file stands in it.
  UndoHistory& History() { return m_history; }
  /// The mode and its reason as a step of the history had them.
  void PutBackMode(DatabaseMode mode, std::string reason) {
    m_mode = mode;
    m_strModeReason = std::move(reason);
  }

  CSettingsFile& Settings() { return m_settings; }
  Messages& GetMessages() { return m_messages; }

  CBibDatabase m_definitions;
  CBibDatabase m_records;
  bool m_bNewDocument = true;
  bool m_bJustOpened = false;

 protected:
  /// Writes the whole records database; the one place Save produces bytes.
  virtual void WriteContents(ByteSink& out);

 private:
  bool DoSave(bool askForName);
  /// ImportFile and PasteText without their step of the history.
  void ImportChosenFile();
  int InsertPastedText(std::string_view text);
  /// Inserts what a reader of another format made of source as Import
  /// inserts, and says so; a source the reader found malformed says where
  /// and inserts nothing, or on the user's Yes the records it could read.
  /// Returns the number inserted.
  int InsertForeign(exchange::ImportResult result, const std::string& source);
  enum class SaveResult { Saved, Failed, NotWritable };
  /// The save to a settled name, with its question and backup; NotWritable
  /// when the system refused the file for want of permission.
  SaveResult SaveTo(const std::string& target);
  /// New, then the records from bytes; false (document new and empty) when
  /// the read fails. passed, when given, is told of the bytes the read has
  /// passed.
  bool LoadBytes(const std::string& path, std::string_view bytes,
                 const std::optional<text::Encoding>& encoding, reader::PassedBytes* passed = nullptr);
  /// Asks about a recovery file newer than the file just opened and loads it
  /// on Yes. False when that load failed, which leaves the document as a
  /// failed open does.
  bool OfferRecovery(const std::string& path);
  /// After the read of bytes into the records: takes the mode they show,
  /// and in biblatex mode reads bytes again with the biblatex types the
  /// definitions lacked, so that entries of those types become records.
  void AdoptModeOfRecords(std::string_view bytes, const std::optional<text::Encoding>& encoding);
  /// Empties the records and reads them from bytes again, the user told
  /// nothing of what the read finds.
  void ReadRecordsAgain(std::string_view bytes, const std::optional<text::Encoding>& encoding);
  /// Keeps path's bytes as path.bak unless that was done since Open or New
  /// or backups are off ("Files"/"Backup", unless evenWithoutBackups);
  /// false (the user told why) when the backup failed.
  bool KeepBackup(const std::string& path, bool evenWithoutBackups);
  /// When the name of the document's file has become a link to another
  /// file since the document read or wrote it, that file.
  std::optional<std::string> NewLinkTarget(const std::string& path) const;
  /// Whether the file at path was changed by another program since the
  /// document read or wrote it. Before a save the bytes are compared even
  /// when the size and the time are unchanged; otherwise those two suffice.
  bool ChangedByAnotherProgram(const std::string& path, bool beforeSave);
  void ForgetFile();
  /// After a failed read: New, or without definitions an empty untitled
  /// document.
  void StartAfterFailedOpen();
  bool LoadRecovered(const RecoveryFiles::Found& found);
  /// Open's end when the bytes read were not the file's (another program
  /// changed it during the read, or the system could not read it): says why
  /// and starts as after a failed read.
  bool FailTroubledRead(const std::string& path, const std::error_code& trouble);

  CSettingsFile& m_settings;
  Messages& m_messages;
  FileChooser& m_chooser;
  WaitCursor& m_waitCursor;
  std::string m_strDefinitionsPath;
  std::optional<std::string> m_builtInDefinitions;
  SystemFileOpener m_systemFiles;
  FileOpener* m_pFiles = &m_systemFiles;
  std::function<void()> m_collectEdits;

  // The file as the document last read or wrote it.
  std::string m_strStampPath;
  std::optional<FileStamp> m_stamp;
  bool m_bStampsFiles = true;
  std::optional<FileStamp> m_declinedReload;  // the change whose reload was refused
  std::string m_strBackedUp;                  // the file already kept as .bak
  std::unique_ptr<RecoveryFiles> m_pRecovery;
  std::function<bool(const std::string&)> m_isOpenElsewhere;
  std::optional<std::chrono::steady_clock::time_point> m_autosaveFrom;
  bool m_bDeclinedOpen = false;
  bool m_bFileToCreate = false;           // the path names a file the first save creates
  text::Encoding m_writtenEncoding;       // what the last write wrote in
  std::error_code m_lastSaveError;        // why the last OnSaveDocument failed
  bool m_bOfferOtherName = false;         // a refused save goes on to Save As
  int m_nBusy = 0;  // Open, Import or a save is under way
  DatabaseMode m_mode = DatabaseMode::kBibTeX;
  std::optional<DatabaseMode> m_openingMode;
  std::string m_strModeReason;
  UndoHistory m_history;
};
