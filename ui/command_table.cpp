/*
 * Holds the command table and the lists that arrange its ids in the popups and on the tool bar,
 * and cuts the packed strings of a row into the pieces that menus and shortcuts need. The id ties
 * the parts together: the layouts carry bare ids, and FindCommand turns one back into its row. A
 * key list runs through KeySequences, which splits it into chords, then AddChord, which parts
 * modifiers from key, and QtKeyName, which respells the key. The data is constant and made of
 * literals, so the views and spans handed out stay valid while the program runs.
 */
#include "ui/command_table.h"

#include <QString>
#include <algorithm>
#include <array>
#include <string>

#include "ui/command_ids.h"

namespace cmd {
namespace {

// The shown shortcut and the keys are separate strings, and neither is derived from the other:
// NextRecord shows PgDn but lists Ctrl+Tab, and ViewRecord shows Enter with an empty key list. A
// changed key therefore needs an edit in both places. The flag is true for exactly the commands
// that have a slot in kToolBar, so the two must change together. Ids have to be unique, as
// FindCommand stops at the first match, and 0 is taken by the separators.
constexpr std::array kCommands = {
    // File
    CommandInfo{FileNew, "File", "&New\tCtrl+N", "Ctrl+N", true, "Create a new document"},
    CommandInfo{FileNewWindow, "File", "New &Window\tCtrl+Shift+N", "Ctrl+Shift+N", false,
                "Open a new window with an empty document"},
    CommandInfo{FileOpen, "File", "&Open...\tCtrl+O", "Ctrl+O", true, "Open an existing document"},
    CommandInfo{FileSave, "File", "&Save\tCtrl+S", "Ctrl+S", true, "Save the active document"},
    CommandInfo{FileSaveAs, "File", "Save &As...", "", false,
                "Save the active document with a new name"},
    CommandInfo{FileReopenUtf8, "File", "UTF-8", "", false,
                "Open the file again, reading it as UTF-8"},
    CommandInfo{FileReopenWindows1252, "File", "Windows-1252", "", false,
                "Open the file again, reading it as Windows-1252"},
    CommandInfo{FileReopenWindows1250, "File", "Windows-1250", "", false,
                "Open the file again, reading it as Windows-1250"},
    CommandInfo{FileReopenWindows1251, "File", "Windows-1251", "", false,
                "Open the file again, reading it as Windows-1251"},
    CommandInfo{FileReopenIso88591, "File", "ISO-8859-1", "", false,
                "Open the file again, reading it as ISO-8859-1"},
    CommandInfo{FileReopenIso88592, "File", "ISO-8859-2", "", false,
                "Open the file again, reading it as ISO-8859-2"},
    CommandInfo{FileReopenIso885915, "File", "ISO-8859-15", "", false,
                "Open the file again, reading it as ISO-8859-15"},
    CommandInfo{FileReopenKoi8r, "File", "KOI8-R", "", false,
                "Open the file again, reading it as KOI8-R"},
    CommandInfo{FileModeBibtex, "File", "&BibTeX", "", false,
                "Check and edit the database with BibTeX's entry types"},
    CommandInfo{FileModeBiblatex, "File", "bib&latex", "", false,
                "Check and edit the database with biblatex's entry types and fields"},
    CommandInfo{FileImport, "File", "&Import...\tCtrl+I", "Ctrl+I", false,
                "Import Bibliography From LaTeX file"},
    CommandInfo{FileExport, "File", "Ex&port...", "", false,
                "Write the selected records, or all, as RIS, CSL-JSON, BibTeX, HTML or text"},
    CommandInfo{PrintFile, "File", "Print &File...", "", false,
                "Create LaTeX file for printing all/selected citations"},
    CommandInfo{FileMru1, "File", "Recent File", "", false, "Open this document"},
    CommandInfo{FileMru2, "File", "Recent File", "", false, "Open this document"},
    CommandInfo{FileMru3, "File", "Recent File", "", false, "Open this document"},
    CommandInfo{FileMru4, "File", "Recent File", "", false, "Open this document"},
    CommandInfo{AppExit, "File", "E&xit\tCtrl+Q", "Ctrl+Q", false,
                "Quit the application; prompts to save documents"},
    // Edit
    // The undo history; the frame names the step in the item's text.
    CommandInfo{EditUndo, "Edit", "&Undo\tCtrl+Z", "Ctrl+Z, Alt+Backspace", false, "Undo editing"},
    CommandInfo{EditRedo, "Edit", "Re&do\tCtrl+Y", "Ctrl+Y", false,
                "Make the change taken back last again"},
    CommandInfo{EditCut, "Edit", "Cu&t\tCtrl+X", "Ctrl+X, Shift+Delete", true,
                "Cut the selection and put it on the Clipboard"},
    CommandInfo{EditCopy, "Edit", "&Copy\tCtrl+C", "Ctrl+C, Ctrl+Insert", true,
                "Copy the selection and put it on the Clipboard"},
    CommandInfo{EditCopyCitation, "Edit", "Copy C&itation...\tCtrl+B", "Ctrl+B", false,
                "Put a citation of selected record(s) on the clipboard"},
    CommandInfo{EditCopyFormattedReference, "Edit", "Copy as &Formatted Reference", "", false,
                "Put the current record on the clipboard as a formatted reference"},
    CommandInfo{EditPaste, "Edit", "&Paste\tCtrl+V", "Ctrl+V, Shift+Insert", true,
                "Insert Clipboard contents"},
    CommandInfo{EditSelectAll, "Edit", "&Select All\tCtrl+A", "Ctrl+A", false,
                "Select all records"},
    CommandInfo{EditMacro, "Edit", "&Macro...\tCtrl+M", "Ctrl+M", true, "Edit String Replacements"},
    CommandInfo{EditPreamble, "Edit", "P&reamble...", "", false,
                "Edit the text written before the first record"},
    CommandInfo{EditField, "Edit", "&Edit Field...\tCtrl+E", "Ctrl+E", true,
                "Edit field contents in dialog box"},
    CommandInfo{EditAddField, "Edit", "&Add Field...\tCtrl+D", "Ctrl+D", false,
                "Add new field to record type"},
    CommandInfo{EditOptions, "Edit", "&Options...", "", false,
                "Select default directories for BibTeX, and LaTeX files"},
    // Edits of the fields of many records
    CommandInfo{EditReplace, "Edit", "Rep&lace...\tCtrl+H", "Ctrl+H", false,
                "Replace a text in the fields of the selected records or of all records"},
    CommandInfo{EditSelectedRecords, "Record", "&Edit Selected Records...", "", false,
                "Set, clear, rename or find and replace a field in the selected records"},
    // Record
    CommandInfo{RecordAdd, "Record", "&Add\tCtrl+Enter", "Ctrl+Enter", true,
                "Add Record to End of Database"},
    CommandInfo{RecordInsert, "Record", "&Insert\tCtrl+R", "Ctrl+R", false,
                "Insert New Record at current position"},
    CommandInfo{RecordCut, "Record", "Cu&t\tCtrl+Shift+X", "Ctrl+Shift+X", true,
                "Delete current record"},
    CommandInfo{RecordCopy, "Record", "&Copy\tCtrl+Shift+C", "Ctrl+Shift+C", false,
                "Copy current record, use Paste Record to insert it in another position"},
    CommandInfo{RecordPaste, "Record", "&Paste\tCtrl+Shift+V", "Ctrl+Shift+V", false,
                "Insert Record that was previously Cut or Copied"},
    CommandInfo{RecordRestore, "Record", "&Restore\tCtrl+Shift+Z", "Ctrl+Shift+Z", false,
                "Restore Record to version of last update"},
    CommandInfo{RecordSort, "Record", "&Sort", "", false, "Sort all records by key"},
    CommandInfo{RecordOpenLink, "Record", "Open &Link\tCtrl+Shift+O", "Ctrl+Shift+O", false,
                "Open the record's DOI, or else its URL, in the web browser"},
    CommandInfo{RecordOpenFile, "Record", "&Open File", "", false,
                "Open the documents named in the record's file field"},
    CommandInfo{RecordAttachFile, "Record", "Attac&h File...", "", false,
                "Choose a document and name it in the record's file field"},
    // Records from identifiers
    CommandInfo{RecordAddFromIdentifier, "Record", "Add from Identi&fier...\tCtrl+Shift+I",
                "Ctrl+Shift+I", false, "Look up DOIs, arXiv ids or ISBNs and add their records"},
    // Keys and duplicates
    CommandInfo{GenerateKeys, "Record", "&Generate Keys...\tCtrl+Shift+G", "Ctrl+Shift+G", false,
                "Make keys from a pattern for the selected records"},
    CommandInfo{FindDuplicates, "Record", "Find &Duplicates...", "", false,
                "List records that are likely the same work, and merge them"},
    // Check Database and Clean Up
    CommandInfo{CheckDatabase, "Record", "Check Data&base...", "", false,
                "List what is wrong in the records, with a fix for each where there is one"},
    CommandInfo{CleanupRecords, "Record", "Clea&n Up Selected Records...", "", false,
                "Tidy the fields of the selected records, showing every change first"},
    // Select
    CommandInfo{NextRecord, "Select", "&Next Record\tPgDn", "Ctrl+Tab", true,
                "Move to next record"},
    CommandInfo{PrevRecord, "Select", "&Previous Record\tPgUp", "Ctrl+Shift+Tab", true,
                "Move to previous record"},
    CommandInfo{FirstRecord, "Select", "&First Record\tCtrl+PgUp", "Ctrl+PageUp", true,
                "Move to first record"},
    CommandInfo{LastRecord, "Select", "&Last Record\tCtrl+PgDn", "Ctrl+PageDown", true,
                "Move to final record"},
    CommandInfo{Find, "Select", "Fin&d...\tCtrl+F", "Ctrl+F", true, "Find record with text"},
    // View
    CommandInfo{ViewToolbar, "View", "&Toolbar", "", false, "Show or hide the toolbar"},
    CommandInfo{ViewStatusBar, "View", "&Status Bar", "", false, "Show or hide the status bar"},
    CommandInfo{ViewList, "View", "&List\tEsc", "Esc", true, "View list of records"},
    CommandInfo{ViewRecord, "View", "&Record\tEnter", "", true, "View a record"},
    CommandInfo{ViewFilter, "View", "&Filter\tCtrl+K", "Ctrl+K", false,
                "Show only the records that match what is typed"},
    CommandInfo{ViewRecordSource, "View", "Record Sour&ce\tCtrl+Shift+U", "Ctrl+Shift+U", false,
                "Show and edit the current record as BibTeX text"},
    CommandInfo{ViewPreview, "View", "Pre&view", "", false,
                "Show or hide the current record as a formatted reference"},
    // Window: one entry for each open window, named when the menu opens.
    CommandInfo{Window1, "Window", "Window 1", "", false, "Go to this window"},
    CommandInfo{Window1 + 1, "Window", "Window 2", "", false, "Go to this window"},
    CommandInfo{Window1 + 2, "Window", "Window 3", "", false, "Go to this window"},
    CommandInfo{Window1 + 3, "Window", "Window 4", "", false, "Go to this window"},
    CommandInfo{Window1 + 4, "Window", "Window 5", "", false, "Go to this window"},
    CommandInfo{Window1 + 5, "Window", "Window 6", "", false, "Go to this window"},
    CommandInfo{Window1 + 6, "Window", "Window 7", "", false, "Go to this window"},
    CommandInfo{Window1 + 7, "Window", "Window 8", "", false, "Go to this window"},
    CommandInfo{Window9, "Window", "Window 9", "", false, "Go to this window"},
    // Help
    CommandInfo{HelpTopics, "Help", "&Help Topics", "", true, "List Help topics"},
    CommandInfo{AppAbout, "Help", "&About Litmark...", "", false,
                "Display program information and version number"},
    // Commands without a menu item
    CommandInfo{SelectRecord, "", "Select Record", "Ctrl+G", false, "Select Record From List"},
    CommandInfo{UpdateRecord, "", "Update Record", "Ctrl+U", false, "Update Changes to Record"},
    CommandInfo{EditLabels, "", "Edit Labels", "Ctrl+L", false, "Edit field labels"},
    CommandInfo{NextField, "", "Next Field", "Tab", false, "Move down to next field"},
    CommandInfo{PrevField, "", "Previous Field", "Shift+Tab", false, "Move up to previous field"},
    CommandInfo{Help, "", "Help", "F1", false, "Display help for current task or command"},
    CommandInfo{ContextHelp, "", "What's This?", "Shift+F1", true, ""},
    CommandInfo{HelpContents, "", "Help Contents", "", false, ""},
    CommandInfo{NextPane, "", "Next Pane", "F6", false, "Switch to the next window pane"},
    CommandInfo{PrevPane, "", "Previous Pane", "Shift+F6", false,
                "Switch back to the previous window pane"},
};

// The int{...} is needed because std::array deduces its element type from the entries, which must
// all agree, and a bare enumerator beside the int 0 would not. A row in the table does not place a
// command here: FileModeBiblatex, FileMru2 to FileMru4 and the encodings after UTF-8 name the File
// popup in their rows but have no slot of their own.
constexpr std::array kFileItems = {int{FileNew},        int{FileNewWindow},
                                   int{FileOpen},       int{FileSave},
                                   int{FileSaveAs},     int{FileReopenUtf8},
                                   int{FileModeBibtex}, 0,
                                   int{FileImport},     int{FileExport},
                                   int{PrintFile},      0,
                                   int{FileMru1},       0,
                                   int{AppExit}};
// The order of this list counts for the menu, not that of the table: EditReplace follows
// EditSelectAll here, while its row stands after EditOptions. ContextMenu walks the same list, so
// an id added here also turns up on a right-click if it has an action.
constexpr std::array kEditItems = {int{EditUndo},
                                   int{EditRedo},
                                   0,
                                   int{EditCut},
                                   int{EditCopy},
                                   int{EditCopyCitation},
                                   int{EditCopyFormattedReference},
                                   int{EditPaste},
                                   int{EditSelectAll},
                                   int{EditReplace},
                                   0,
                                   int{EditMacro},
                                   int{EditPreamble},
                                   0,
                                   int{EditField},
                                   int{EditAddField},
                                   0,
                                   int{EditOptions}};
// Fills the second section of the right-click menu as well, after the Edit items, because kPopups
// lists Edit first. EditSelectedRecords sits here in spite of its prefix, and its row names the
// Record popup to match.
constexpr std::array kRecordItems = {int{RecordAdd},
                                     int{RecordInsert},
                                     int{RecordCut},
                                     int{RecordCopy},
                                     int{RecordPaste},
                                     int{RecordRestore},
                                     0,
                                     int{RecordAddFromIdentifier},
                                     0,
                                     int{RecordSort},
                                     0,
                                     int{GenerateKeys},
                                     int{FindDuplicates},
                                     int{EditSelectedRecords},
                                     0,
                                     int{CheckDatabase},
                                     int{CleanupRecords},
                                     0,
                                     int{RecordOpenLink},
                                     int{RecordOpenFile},
                                     int{RecordAttachFile}};
// SelectRecord has no slot although its name would fit: its row leaves the popup empty and gives
// it the key Ctrl+G instead.
constexpr std::array kSelectItems = {
    int{NextRecord}, int{PrevRecord}, int{FirstRecord}, int{LastRecord}, 0, int{Find}};
// ViewRecordSource comes before ViewFilter here, the reverse of their rows, and this order is the
// one the popup hands out.
constexpr std::array kViewItems = {int{ViewToolbar}, int{ViewStatusBar}, 0,
                                   int{ViewList},    int{ViewRecord},    int{ViewRecordSource},
                                   int{ViewFilter},  int{ViewPreview}};
// Help, ContextHelp and HelpContents stay out, as their rows have an empty popup. ContextHelp has
// a slot in kToolBar instead.
constexpr std::array kHelpItems = {int{HelpTopics}, 0, int{AppAbout}};
// Window1 stands for all the entries of the open windows.
constexpr std::array kWindowItems = {int{FileNewWindow}, 0, int{Window1}};

// The spans point at the arrays above and copy nothing, so those arrays must keep static storage.
// ContextMenu picks its sections by comparing the first string with "Edit" and "Record"; renaming
// either there would silently drop its section, whereas a title can change freely.
const std::array kPopups = {
    PopupLayout{"File", "&File", kFileItems},       PopupLayout{"Edit", "&Edit", kEditItems},
    PopupLayout{"Record", "&Record", kRecordItems}, PopupLayout{"Select", "&Select", kSelectItems},
    PopupLayout{"View", "&View", kViewItems},       PopupLayout{"Window", "&Window", kWindowItems},
    PopupLayout{"Help", "&Help", kHelpItems},
};

// Each id here needs a row in the table with its tool bar flag set. The slots run in groups parted
// by 0, and RecordAdd and RecordCut share a group with the four moves, as no 0 stands between
// them.
constexpr std::array kToolBar = {
    int{FileNew},    int{FileOpen},   int{FileSave},   0,
    int{EditCut},    int{EditCopy},   int{EditPaste},  0,
    int{Find},       int{EditField},  0,
    int{FirstRecord}, int{PrevRecord}, int{NextRecord}, int{LastRecord},
    int{RecordAdd},  int{RecordCut},  0,
    int{ViewList},   int{ViewRecord}, 0,
    int{EditMacro},  0,
    int{HelpTopics}, int{ContextHelp}};

// The names written in the table that the key-sequence parser spells
// differently.
QString QtKeyName(std::string_view key) {
  // The comparison is exact and takes the key alone, without modifiers, so "Ctrl+PageUp" must be
  // split before it gets here.
  if (key == "PageUp") return QStringLiteral("PgUp");
  if (key == "PageDown") return QStringLiteral("PgDown");
  // In Qt's spelling Return is the main key and Enter the one on the keypad. The table's "Enter"
  // means the main key first; AddChord adds the keypad one itself.
  if (key == "Enter") return QStringLiteral("Return");
  if (key == "Delete") return QStringLiteral("Del");
  if (key == "Insert") return QStringLiteral("Ins");
  // Other names, such as "F6", "Esc" or "Tab", pass unchanged. The size goes along because a view
  // cut from a longer list has no terminating zero at its end.
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

// Appends one sequence for a plain chord and two where Qt reports the key under a second code. The
// written key goes in first, which keeps it at the front for a caller that shows only one.
void AddChord(std::string_view chord, QList<QKeySequence>& out) {
  // The last plus divides the chord: in "Ctrl+Shift+X" it is at index 10, which gives the
  // modifiers "Ctrl+Shift+" and the key "X".
  const std::size_t plus = chord.rfind('+');
  // A plus at the very end is the key itself and not a divider. "Ctrl++" has its last plus at 5
  // and a size of 6, so it counts as having no modifiers and goes to the parser whole, as "F1"
  // does.
  const std::string_view modifiers =
      plus == std::string_view::npos || plus + 1 == chord.size() ? std::string_view{}
                                                                  : chord.substr(0, plus + 1);
  const std::string_view key = modifiers.empty() ? chord : chord.substr(plus + 1);
  // The prefix keeps its final plus, so a key name can be joined on directly, here and in the two
  // additions below.
  const QString prefix = QString::fromLatin1(modifiers.data(), static_cast<qsizetype>(modifiers.size()));
  // PortableText reads the English names of the table whatever language the desktop uses; the
  // native format would depend on the platform and its translations.
  out.append(QKeySequence::fromString(prefix + QtKeyName(key), QKeySequence::PortableText));
  // Tests the name as written, since QtKeyName has already made it "Return" in the sequence above.
  // "Ctrl+Enter" thus yields Ctrl+Return and Ctrl+Enter. Both are needed because CommandKeys drops
  // the keypad modifier but still compares key codes exactly.
  if (key == "Enter")
    out.append(QKeySequence::fromString(prefix + QStringLiteral("Enter"), QKeySequence::PortableText));
  // With Shift held, Qt usually reports Tab as Backtab, so "Ctrl+Shift+Tab" also yields
  // Ctrl+Shift+Backtab. "Tab" and "Ctrl+Tab" lack Shift and stay single.
  if (key == "Tab" && modifiers.find("Shift+") != std::string_view::npos)
    out.append(QKeySequence::fromString(prefix + QStringLiteral("Backtab"), QKeySequence::PortableText));
}

}  // namespace

// Rows come in the order of the table; for the order within a menu, use the items of Popups.
std::span<const CommandInfo> Commands() { return kCommands; }

// Searches from the front on each call, which is enough for a table of this size. The pointer
// leads into the constant table, so the caller neither frees it nor has to copy the row.
const CommandInfo* FindCommand(int id) {
  const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                               [id](const CommandInfo& c) { return c.id == id; });
  // A separator's 0 also ends here as nullptr, because no row has that id; callers walking a
  // layout must deal with it before they use the result.
  return it == kCommands.end() ? nullptr : &*it;
}

std::span<const PopupLayout> Popups() { return kPopups; }

std::span<const int> ToolBarSlots() { return kToolBar; }

// The mnemonic's ampersand is kept: "&New\tCtrl+N" gives "&New". The result is a view into the
// row's text, so its data runs on past the tab and has to be read by its size.
std::string_view MenuItemText(const CommandInfo& info) {
  // Without a tab, find returns npos and substr takes everything, so "Select Record" comes back
  // whole.
  return info.menuText.substr(0, info.menuText.find('\t'));
}

std::string_view ShownShortcut(const CommandInfo& info) {
  const std::size_t tab = info.menuText.find('\t');
  // The test for npos cannot be left out: npos + 1 wraps to 0, and a text without a tab would be
  // returned whole as its own shortcut.
  return tab == std::string_view::npos ? std::string_view{} : info.menuText.substr(tab + 1);
}

// Keeps the order of the list, and an empty list gives no sequences. The result can be longer than
// the list: "Ctrl+Enter" is one chord but gives two sequences.
QList<QKeySequence> KeySequences(std::string_view accelerators) {
  QList<QKeySequence> sequences;
  while (!accelerators.empty()) {
    // Only a comma followed by a space separates chords, which leaves a chord such as "Ctrl+," in
    // one piece. A list written without the space would not be split here.
    const std::size_t comma = accelerators.find(", ");
    // In "Ctrl+Z, Alt+Backspace" the comma is at 6, so the first chord is "Ctrl+Z" and the next
    // round starts 8 characters on. For the last chord comma is npos, and substr takes the rest.
    AddChord(accelerators.substr(0, comma), sequences);
    // Has to come before the removal, where npos + 2 would wrap to 1 and the last chord would be
    // read again without its first letter.
    if (comma == std::string_view::npos) break;
    accelerators.remove_prefix(comma + 2);
  }
  return sequences;
}

}  // namespace cmd
