/*
 * Applies a list of changes from the command line to one database and saves it. ParseEdit turns
 * the arguments into Change values in the order given, EditSession sets up a document with
 * in-memory settings, and Apply makes each change on the opened database. Saving comes after the
 * last change, so one EditRefused ends the run with the file as it was. Bad arguments end in
 * kExitUsage before a document exists; a failed open, change or save ends in kExitFailure.
 */
#include "cli/edit_command.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "cli/cli_messages.h"
#include "model/text.h"

namespace {

// Thrown while the arguments are parsed, before anything is opened; RunEditCommand answers it with
// the usage text.
struct EditUsageError {
  std::string text;
};

/// Not a change that can be made to the opened database: nothing is saved.
struct EditRefused {
  std::string text;
};

// What one --set, --clear or --rename asks for. The key is looked up only when the change is
// applied, so after "--rename a=b" a later change must name b.
struct Change {
  enum class Kind { kSet, kClear, kRename } kind;
  std::string key;    // the record's key; for a rename the old one
  std::string field;  // lower case; empty for a rename
  std::string text;   // the new value, or the new key
};

// Without output the result goes back to input. An empty list of changes is accepted: the database
// is then opened and saved.
struct EditOptions {
  std::string input;
  std::optional<std::string> output;
  bool keepLayout = false;
  std::vector<Change> changes;
};

// KEY.FIELD, cut at the last "." (a key may hold dots, a field name not).
Change Target(Change::Kind kind, const std::string& option, std::string_view target) {
  // "smith.v2.Title" gives the key "smith.v2" and the field "title". The key keeps its case
  // because RecordWithKey compares it exactly. A dot at either end would leave the key or the
  // field empty and is refused.
  const std::size_t dot = target.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
    throw EditUsageError{option + " needs KEY.FIELD, not \"" + std::string(target) + "\""};
  return {kind, std::string(target.substr(0, dot)), text::ToLower(target.substr(dot + 1)), {}};
}

EditOptions ParseEdit(const std::vector<std::string>& args) {
  EditOptions options;
  bool haveInput = false;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i past the value, so the loop does not see it as an argument of its own. arg stays
    // bound to the option's element and can still be used in messages.
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw EditUsageError{arg + " needs a value"};
      return args[++i];
    };
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "-o") {
      options.output = value();
    } else if (!optionsEnded && arg == "--keep-layout") {
      options.keepLayout = true;
    } else if (!optionsEnded && arg == "--set") {
      const std::string& change = value();
      // Cut at the first "=", so the text may hold more of them: "k.note=a=b" sets note to "a=b".
      // Nothing after the "=" is allowed and sets an empty text.
      const std::size_t equals = change.find('=');
      if (equals == std::string::npos)
        throw EditUsageError{"--set needs KEY.FIELD=TEXT, not \"" + change + "\""};
      Change set = Target(Change::Kind::kSet, arg, std::string_view(change).substr(0, equals));
      set.text = change.substr(equals + 1);
      options.changes.push_back(std::move(set));
    } else if (!optionsEnded && arg == "--clear") {
      options.changes.push_back(Target(Change::Kind::kClear, arg, value()));
    } else if (!optionsEnded && arg == "--rename") {
      // Unlike --set, both sides must be non-empty, as each of them is a key.
      const std::string& change = value();
      const std::size_t equals = change.find('=');
      if (equals == std::string::npos || equals == 0 || equals + 1 == change.size())
        throw EditUsageError{"--rename needs OLD=NEW, not \"" + change + "\""};
      options.changes.push_back(
          {Change::Kind::kRename, change.substr(0, equals), {}, change.substr(equals + 1)});
    } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      // A lone "-" does not get here and counts as the INPUT, as does anything after "--".
      throw EditUsageError{"unknown option " + arg};
    } else if (haveInput) {
      throw EditUsageError{"edit takes one INPUT"};
    } else {
      options.input = arg;
      haveInput = true;
    }
  }
  if (!haveInput) throw EditUsageError{"edit needs an INPUT"};
  return options;
}

/// A document without windows on the built-in definitions.
struct EditSession {
  EditSession(Messages& messages, bool keepLayout)
      : settings(CSettingsFile::InMemory()),
        document(settings, messages, chooser, waitCursor, std::string()) {
    // &= does not short-circuit, so each setting is attempted even after one has failed, and the
    // test below covers them all.
    bool written = settings::Set(settings, settings::kTranslate, true);
    written &= settings::Set(settings, settings::kKeepTogether, true);
    written &= settings::Set(settings, settings::kKeepLayout, keepLayout);
    // A database a script edits is kept elsewhere (in version control,
    // most often); a FILE.bak beside it would only be in the way.
    written &= settings::Set(settings, settings::kBackup, false);
    if (!written) throw std::logic_error("settings in memory could not be written");
    document.SetBuiltInDefinitions(std::string(kDefaultDefinitions));
    document.SetStampsFiles(false);
  }
  // The order of the members matters: document is built from the three before it, so it must be
  // constructed last and destroyed first.
  CSettingsFile settings;
  NoFileChooser chooser;
  NoWaitCursor waitCursor;
  CLitmarkDoc document;
};

/// Reachable from here when left to the system, so that a leak checker does
/// not count it.
[[maybe_unused]] EditSession* g_leftToTheSystem = nullptr;

// The index of the one record with the key.
int RecordWithKey(CBibDatabase& db, const std::string& key) {
  // The scan goes on past the first match to count duplicates. With the key at indexes 2 and 5,
  // found stays 2, count becomes 2 and the change is refused, since it is unclear which record is
  // meant.
  int found = -1;
  int count = 0;
  for (int k = 0; k < db.GetCount(); ++k) {
    if (db.RecordAt(k)->m_strKey != key) continue;
    if (found < 0) found = k;
    ++count;
  }
  if (found < 0) throw EditRefused{"no record has the key " + key};
  if (count > 1) throw EditRefused{std::to_string(count) + " records have the key " + key};
  return found;
}

// The field's position in the current record's entry type.
int FieldOf(CBibDatabase& db, const Change& change) {
  // An empty name marks the end of the type's fields. The names depend on the current record, so
  // the caller must have gone to the right one first.
  for (int i = 0; !db.FieldName(i).empty(); ++i)
    if (db.FieldName(i) == change.field) return i;
  throw EditRefused{"the entry type " + db.TypeName() + " of " + change.key + " has no field " +
                    change.field};
}

// Works on m_work, the copy of the current record being edited, and StoreRecord puts it back. A
// refusal is thrown before that call, so the refused change is not stored.
void Apply(CBibDatabase& db, const Change& change) {
  // RecordWithKey counts from 0 and GoToNumber from 1: index 0 is record number 1.
  db.GoToNumber(RecordWithKey(db, change.key) + 1, true);
  CBibRecord& work = db.m_work;
  switch (change.kind) {
    case Change::Kind::kSet: {
      const int i = FieldOf(db, change);
      work.SetField(i, db.WithLineBreaks(change.text));
      // An empty text set on purpose is a field present and empty.
      if (change.text.empty()) work.MarkPresentEmpty(i, true);
      break;
    }
    case Change::Kind::kClear: {
      const int i = FieldOf(db, change);
      work.SetField(i, "");
      // This is what separates --clear from --set with an empty text: both leave no text, but only
      // the latter marks the field as present.
      work.MarkPresentEmpty(i, false);
      break;
    }
    case Change::Kind::kRename:
      if (!CheckKey(db, change.text)) {
        // The refusal carries its own text, so the database's error text is emptied.
        db.SetError("");
        throw EditRefused{"a key cannot hold spaces or any of {}()\",#%@'\\=: " + change.text};
      }
      work.m_strKey = change.text;
      break;
  }
  db.StoreRecord();
}

}  // namespace

// The unnamed stream is the standard output, to which edit writes nothing.
int RunEditCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err,
                   DocumentAtEnd atEnd) {
  EditOptions options;
  try {
    options = ParseEdit(args);
  } catch (const EditUsageError& error) {
    err << "litmark-cli: " << error.text << "\n\n" << kCliUsage;
    return kExitUsage;
  }
  CliMessages messages(err, nullptr, true);
  auto session = std::make_unique<EditSession>(messages, options.keepLayout);
  // Each return after the session is made must go through here. Otherwise unique_ptr frees the
  // document even when the caller asked to leave it to the system.
  const auto finish = [&](int status) {
    if (atEnd == DocumentAtEnd::kLeftToTheSystem) g_leftToTheSystem = session.release();
    return status;
  };
  CLitmarkDoc& doc = session->document;
  if (!doc.OnOpenDocument(options.input)) return finish(kExitFailure);
  CBibDatabase& db = doc.m_records;
  try {
    for (const Change& change : options.changes) Apply(db, change);
  } catch (const EditRefused& refused) {
    err << "litmark-cli: " << options.input << ": " << refused.text << "; nothing was written\n";
    return finish(kExitFailure);
  }
  db.GoFirst(true);
  // The save is an argument of finish and so is complete before the session can be released.
  return finish(doc.OnSaveDocument(options.output.value_or(options.input)) ? kExitSuccess
                                                                           : kExitFailure);
}
