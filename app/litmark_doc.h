#pragma once

#include <string>

#include "app/document_base.h"
#include "model/bib_database.h"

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
  CLitmarkDoc(CSettingsFile& settings, Messages& messages, FileChooser& chooser,
              WaitCursor& waitCursor, std::string definitionsPath);

  bool OnNewDocument();
  bool OnOpenDocument(const std::string& path);
  bool OnSaveDocument(const std::string& path);
  void DeleteContents();
  /// Save to the document's path; Save As when there is none or it cannot
  /// be written.
  bool SaveDocument();
  bool SaveDocumentAs();
  void ImportFile();
  void GoToText(const std::string& text);
  std::string GetBibliographyName() const;

  /// Asks "Save changes to %1?" for a modified document and saves on Yes.
  /// False when the user cancelled (or the save failed): the command that
  /// would discard the document stops.
  bool SaveModified();

  CSettingsFile& Settings() { return m_settings; }
  Messages& GetMessages() { return m_messages; }

  CBibDatabase m_definitions;
  CBibDatabase m_records;
  bool m_bNewDocument = true;
  bool m_bJustOpened = false;

 private:
  CSettingsFile& m_settings;
  Messages& m_messages;
  FileChooser& m_chooser;
  WaitCursor& m_waitCursor;
  std::string m_strDefinitionsPath;
};
