#pragma once

// The program's command ids. Menus, accelerators, the tool bar and the
// command route all name commands by these numbers.

namespace cmd {

enum Id : int {
  FileNew = 57600,
  FileOpen = 57601,
  FileSave = 57603,
  FileSaveAs = 57604,
  FileImport = 32784,
  FileMru1 = 57616,
  FileMru2 = 57617,
  FileMru3 = 57618,
  FileMru4 = 57619,
  AppExit = 57665,
  EditUndo = 57643,
  EditCut = 57635,
  EditCopy = 57634,
  EditCopyCitation = 32801,
  EditPaste = 57637,
  EditSelectAll = 32798,
  EditMacro = 32776,
  EditPreamble = 32806,
  EditField = 32792,
  EditAddField = 32789,
  EditOptions = 32790,
  RecordAdd = 32771,
  RecordInsert = 32773,
  RecordCut = 32772,
  RecordCopy = 32774,
  RecordPaste = 32775,
  RecordRestore = 32782,
  RecordSort = 32804,
  RecordOpenLink = 33050,
  RecordOpenFile = 33051,
  RecordAttachFile = 33052,
  NextRecord = 59650,
  PrevRecord = 59651,
  FirstRecord = 59648,
  LastRecord = 59649,
  Find = 32791,
  ViewToolbar = 59392,
  ViewStatusBar = 59393,
  ViewList = 32794,
  ViewRecord = 32795,
  ViewFilter = 33010,
  ViewRecordSource = 33020,
  HelpTopics = 57667,
  PrintFile = 57607,
  SelectRecord = 32777,
  UpdateRecord = 32780,
  EditLabels = 32788,
  NextField = 32799,
  PrevField = 32800,
  Help = 57670,
  ContextHelp = 57669,
  HelpContents = 57671,
  NextPane = 57680,
  PrevPane = 57681,
  AppAbout = 57664,
  // Reopen with Encoding: one command per code page, in menu order.
  FileReopenUtf8 = 33000,
  FileReopenWindows1252 = 33001,
  FileReopenWindows1250 = 33002,
  FileReopenWindows1251 = 33003,
  FileReopenIso88591 = 33004,
  FileReopenIso88592 = 33005,
  FileReopenIso885915 = 33006,
  FileReopenKoi8r = 33007,
  // Records in and out in other formats.
  FileExport = 33120,
  ViewPreview = 33121,
  EditCopyFormattedReference = 33122,
  // Records made from what the services that know DOIs, arXiv ids and ISBNs
  // answer.
  RecordAddFromIdentifier = 33123,
  // Keys and duplicates.
  GenerateKeys = 33140,
  FindDuplicates = 33141,
  // Edits of the fields of many records.
  EditReplace = 33142,
  EditSelectedRecords = 33143,
  // Database Mode.
  FileModeBibtex = 33100,
  FileModeBiblatex = 33101,
  // Check Database and Clean Up.
  CheckDatabase = 33102,
  CleanupRecords = 33103,
  // Windows: a new one, and the Window menu's entries for the open ones.
  FileNewWindow = 33210,
  Window1 = 33211,
  Window9 = 33219,
  // The undo history (Undo itself keeps its id above).
  EditRedo = 33200,
};

}  // namespace cmd
