#pragma once

#include <optional>
#include <string>

#include "app/document_base.h"
#include "model/bib_database.h"

class ByteSink;
class CSettingsFile;
class FileChooser;
class Messages;
class WaitCursor;

/// The program's one document: the open bibliography and the entry-type
/// definitions it is edited with.
class CLitmarkDoc : public CDocumentBase {
 public:
  /// definitionsPath is the program directory's "Litmark.bib"; New reads the
  /// file named by "Files"/"Field Definitions" instead when that is set.
  /// The records database takes "Translate" and "Keep Together" from the
  /// settings at once, so that Import and field swaps in a new document
  /// follow the user's settings.
  CLitmarkDoc(CSettingsFile& settings, Messages& messages, FileChooser& chooser,
              WaitCursor& waitCursor, std::string definitionsPath);

  /// Reloads the definitions and leaves one empty record. When the
  /// definitions cannot be read the document stays as it was.
  bool OnNewDocument();
  /// New, then the file's records, read in encoding or, without one, in the
  /// encoding the bytes are most likely in. On failure the document is new
  /// and empty.
  bool OnOpenDocument(const std::string& path,
                      const std::optional<text::Encoding>& encoding = std::nullopt);
  /// Writes the records to path without ever harming the file there on
  /// failure.
  bool OnSaveDocument(const std::string& path);
  void DeleteContents();
  /// Save to the document's path; Save As when there is none or it cannot
  /// be written.
  bool SaveDocument();
  bool SaveDocumentAs();
  void ImportFile();
  void GoToText(const std::string& text);
  std::string GetBibliographyName() const;
  /// The records the file holds: 0 for the one empty record of a document
  /// without any.
  int RecordCount();

  /// Asks "Save changes to %1?" for a modified document and saves on Yes.
  /// False when the user cancelled (or the save failed): the command that
  /// would discard the document stops.
  bool SaveModified();

  /// New reads this text instead of any definitions file (for front ends
  /// that must not depend on, or create, files of their own).
  void SetBuiltInDefinitions(std::string text) { m_builtInDefinitions = std::move(text); }
  /// The definitions file New reads: "Files"/"Field Definitions" when set,
  /// else the program directory's "Litmark.bib".
  std::string DefinitionsPath() const;
  /// "Settings"/"Buffer Size"; a value of 0 or less means the default.
  int BufferSizeSetting() const;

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

  CSettingsFile& m_settings;
  Messages& m_messages;
  FileChooser& m_chooser;
  WaitCursor& m_waitCursor;
  std::string m_strDefinitionsPath;
  std::optional<std::string> m_builtInDefinitions;
};
