/*
 * Takes the arguments of litmark-cli, picks the command and returns the exit status. normalize and
 * find are carried out here: a parser turns the arguments into an options struct, MakeSettings
 * puts the options that affect reading into settings in memory, and a Session opens INPUT with
 * them, after which the records are written or searched. check, convert and edit get the raw
 * arguments and do their own parsing. The parsers here report wrong usage by throwing UsageError,
 * which RunLitmarkCli alone catches, so that the message, the usage text and the status come from
 * one place.
 */
#include "cli/cli.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "app/desktop_interfaces.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "cli/check_command.h"
#include "cli/cli_messages.h"
#include "cli/convert_command.h"
#include "cli/edit_command.h"
#include "model/text.h"

#ifndef LITMARK_VERSION
// Used when the build defines no version; --version then prints "litmark-cli unknown".
#define LITMARK_VERSION "unknown"
#endif

// Goes to standard output for --help and, after an error message, to standard error for wrong
// usage. The defaults named here are plain text: the yes of --answer, for example, is set by
// NormalizeOptions::answerYes, and both have to change together.
const std::string_view kCliUsage =
    "Usage: litmark-cli normalize [--definitions FILE] [--no-translate] [--buffer-size N]\n"
    "                             [--answer yes|no] [--sort] INPUT [-o OUTPUT] [--messages FILE]\n"
    "       litmark-cli find [--match-case] [--in-selection] TEXT INPUT\n"
    "       litmark-cli check [--mode bibtex|biblatex] INPUT\n"
    "       litmark-cli convert [--from FORMAT] --to FORMAT [--partial] INPUT [-o OUTPUT]\n"
    "       litmark-cli edit INPUT [-o OUTPUT] [--keep-layout] [--set KEY.FIELD=TEXT]...\n"
    "                        [--clear KEY.FIELD]... [--rename OLD=NEW]...\n"
    "       litmark-cli --help\n"
    "       litmark-cli --version\n"
    "\n"
    "normalize  Open INPUT as the editor does and save it again: fields in the order of\n"
    "           their entry type, values in braces, accented characters as TeX.\n"
    "  --definitions FILE  read the entry types from FILE instead of the built-in ones\n"
    "  --no-translate      keep TeX accent sequences as they are when reading\n"
    "  --buffer-size N     longest entry in characters (0 or less: the default, 1000000)\n"
    "  --answer yes|no     answer to the reader's questions (default yes)\n"
    "  --sort              sort the records by key before saving\n"
    "  -o OUTPUT           write to OUTPUT (replaced safely) instead of standard output\n"
    "  --messages FILE     also write every message as a JSON line to FILE\n"
    "find       Print the number and key, separated by a tab, of every record of INPUT\n"
    "           whose key or field text contains TEXT.\n"
    "  --match-case        match letter case (otherwise case is ignored)\n"
    "  --in-selection      search only the marked records (all are marked after opening)\n"
    "check      Print a line for every finding of Check Database on INPUT: record number,\n"
    "           key, field and what is wrong, separated by tabs, with a suggested fix\n"
    "           where there is one. Exit status 0 when nothing is found, 1 when something\n"
    "           is, 2 for wrong usage or an INPUT that cannot be read.\n"
    "  --mode bibtex|biblatex  check in this mode (default: the mode the file shows)\n"
    "convert    Read INPUT as Import reads it and write its records in another format.\n"
    "  --from FORMAT       ris, endnote, nbib, csl-json or bibtex (default: from the\n"
    "                      extension of INPUT, or else from its text)\n"
    "  --to FORMAT         bibtex, ris, csl-json, html, markdown or text\n"
    "  --partial           when INPUT is malformed, write the records that could be read\n"
    "                      (otherwise nothing is written)\n"
    "  -o OUTPUT           write to OUTPUT (replaced safely) instead of standard output\n"
    "edit       Open INPUT as the editor does, change the record with each KEY, in the\n"
    "           order given, and save as the editor saves. An unknown key or field\n"
    "           name is an error, and nothing is written.\n"
    "  --set KEY.FIELD=TEXT  give the field this text (added when the record lacks it)\n"
    "  --clear KEY.FIELD     take the field out of the record\n"
    "  --rename OLD=NEW      give the record with the key OLD the key NEW\n"
    "  --keep-layout       write what did not change as INPUT has it, down to the field\n"
    "                      (the setting Keep Layout); otherwise every record is normalised\n"
    "  -o OUTPUT           write to OUTPUT (replaced safely) instead of over INPUT\n"
    "\n"
    "Messages go to standard error. Exit status: 0 success (find: something matched),\n"
    "1 a file could not be read or written (find: nothing matched), 2 wrong usage.\n";

namespace {

// Writes a saved file straight to a stream, so that a large one is never
// held whole beside the database.
class StreamSink final : public ByteSink {
 public:
  explicit StreamSink(std::ostream& out) : m_out(out) {}
  // A failed write is not reported from here. The stream keeps its error state, which Normalize
  // tests once everything is written.
  void Write(std::string_view bytes) override {
    m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::ostream& m_out;
};

// Holds the bare message; the handler adds the program's name, the line ends and the usage text.
// It does not derive from std::exception, so a handler for that type would not catch it.
struct UsageError {
  std::string text;
};

// An empty optional means that the option was not given: the built-in definitions, no buffer size
// in the settings, standard output, and no messages file.
struct NormalizeOptions {
  std::optional<std::string> definitions;
  bool translate = true;
  std::optional<int> bufferSize;
  bool answerYes = true;
  bool sort = false;
  std::string input;
  std::optional<std::string> output;
  std::optional<std::string> messages;
};

struct FindOptions {
  bool matchCase = false;
  bool inSelection = false;
  std::string text;
  std::string input;
};

/// Walks the arguments of one command: options and their values, then the
/// positional arguments ("--" ends the options).
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& args) : m_args(args) {}

  // Returns false when the arguments are used up. The first "--" is not handed out: the call
  // repeats itself for the argument behind it, and from then on isOption stays false, so "find --
  // --x a.bib" yields "--x" and "a.bib" as positional arguments. A lone "-" is positional as well.
  bool Next(std::string& arg, bool& isOption) {
    if (m_index >= m_args.size()) return false;
    arg = m_args[m_index++];
    isOption = !m_bOptionsEnded && arg.size() > 1 && arg.front() == '-';
    if (isOption && arg == "--") {
      m_bOptionsEnded = true;
      return Next(arg, isOption);
    }
    return true;
  }

  // Call it right after Next has returned the option, while m_index stands on the value. The value
  // is taken whatever it looks like, so "--buffer-size -1" gives "-1" and not an unknown option.
  std::string ValueOf(const std::string& option) {
    if (m_index >= m_args.size()) throw UsageError{option + " needs a value"};
    return m_args[m_index++];
  }

 private:
  // Kept by reference, so the arguments have to outlive the reader.
  const std::vector<std::string>& m_args;
  std::size_t m_index = 1;  // after the command name
  bool m_bOptionsEnded = false;
};

int ParseInt(const std::string& option, const std::string& value) {
  int n = 0;
  const char* end = value.data() + value.size();
  // from_chars skips no blanks and stops at the first character that does not belong to the
  // number: "12k" gives 12 with ptr on the "k", which the test against end rejects. An empty value
  // or one too large for an int sets ec.
  const auto result = std::from_chars(value.data(), end, n);
  if (result.ec != std::errc() || result.ptr != end)
    throw UsageError{option + " needs a whole number, not \"" + value + "\""};
  return n;
}

/// Whether two paths name one file (also through links or other spellings).
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // equivalent compares the files themselves and so needs them to exist. For a file still to be
  // created the resolved paths are compared instead: with an existing directory logs,
  // "logs/out.json" and "logs/./out.json" come out equal. A path that cannot be resolved counts as
  // a different file.
  if (std::filesystem::equivalent(a, b, error)) return true;
  const auto absoluteA = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const auto absoluteB = std::filesystem::weakly_canonical(b, error);
  return !error && absoluteA == absoluteB;
}

NormalizeOptions ParseNormalize(const std::vector<std::string>& args) {
  NormalizeOptions options;
  ArgumentReader reader(args);
  std::string arg;
  bool isOption = false;
  // A flag of its own, because an empty argument is also a given INPUT and a second one must still
  // be refused.
  bool haveInput = false;
  // Options and INPUT may come in any order, and a repeated option keeps its last value. The test
  // of --messages therefore has to wait until the loop has seen all the names.
  while (reader.Next(arg, isOption)) {
    if (!isOption) {
      if (haveInput) throw UsageError{"normalize takes one INPUT"};
      options.input = arg;
      haveInput = true;
    } else if (arg == "--definitions") {
      options.definitions = reader.ValueOf(arg);
    } else if (arg == "--no-translate") {
      options.translate = false;
    } else if (arg == "--buffer-size") {
      options.bufferSize = ParseInt(arg, reader.ValueOf(arg));
    } else if (arg == "--answer") {
      const std::string answer = reader.ValueOf(arg);
      if (answer != "yes" && answer != "no") throw UsageError{"--answer takes yes or no"};
      options.answerYes = answer == "yes";
    } else if (arg == "--sort") {
      options.sort = true;
    } else if (arg == "-o") {
      options.output = reader.ValueOf(arg);
    } else if (arg == "--messages") {
      options.messages = reader.ValueOf(arg);
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  if (!haveInput) throw UsageError{"normalize needs an INPUT"};
  // The messages file is created before INPUT is read; naming a database
  // there would empty it.
  if (options.messages && (SameFile(*options.messages, options.input) ||
                           (options.output && SameFile(*options.messages, *options.output))))
    throw UsageError{"--messages must not name INPUT or OUTPUT"};
  return options;
}

FindOptions ParseFind(const std::vector<std::string>& args) {
  FindOptions options;
  ArgumentReader reader(args);
  std::string arg;
  bool isOption = false;
  std::vector<std::string> positional;
  while (reader.Next(arg, isOption)) {
    if (!isOption)
      positional.push_back(arg);
    else if (arg == "--match-case")
      options.matchCase = true;
    else if (arg == "--in-selection")
      options.inSelection = true;
    else
      throw UsageError{"unknown option " + arg};
  }
  // The order decides which is which: TEXT first, then INPUT, with options allowed anywhere
  // between. A TEXT that begins with "-" needs a "--" before it.
  if (positional.size() != 2) throw UsageError{"find needs TEXT and INPUT"};
  options.text = positional[0];
  options.input = positional[1];
  return options;
}

/// Settings as the desktop program would read them, held in memory so that
/// no settings file is read or created.
CSettingsFile MakeSettings(bool translate, std::optional<int> bufferSize,
                           const std::optional<std::string>& definitions) {
  CSettingsFile file = CSettingsFile::InMemory();
  // The results are joined with &=, which does not short-circuit, so each write is carried out and
  // one test at the end covers them all.
  bool written = settings::Set(file, settings::kTranslate, translate);
  written &= settings::Set(file, settings::kKeepTogether, true);
  if (bufferSize)
    written &= file.WriteProfileInt(settings::kBufferSize.section, settings::kBufferSize.key, *bufferSize);
  // This goes together with the builtInDefinitions argument of Session: a caller that names a file
  // here has to pass false there, as Normalize does.
  if (definitions)
    written &= file.WriteProfileString(settings::kFieldDefinitions.section,
                                       settings::kFieldDefinitions.key, *definitions);
  // RunLitmarkCli does not catch this: it marks a broken assumption in the program, not a mistake
  // of the user.
  if (!written) throw std::logic_error("settings in memory could not be written");
  return file;
}

/// The document of a front end without windows; it reads the definitions
/// from the settings' file, or the built-in text when there is none.
struct Session {
  Session(CSettingsFile settingsIn, Messages& messages, bool builtInDefinitions)
      : settings(std::move(settingsIn)),
        document(settings, messages, chooser, waitCursor, std::string()) {
    if (builtInDefinitions) document.SetBuiltInDefinitions(std::string(kDefaultDefinitions));
    // One read and one write: no later question about the file's changes.
    document.SetStampsFiles(false);
  }
  // The constructor hands document the settings, chooser and waitCursor of this object, so they
  // have to be declared, and thereby constructed, before it.
  CSettingsFile settings;
  NoFileChooser chooser;
  NoWaitCursor waitCursor;
  CLitmarkDoc document;
};

/// Owns a session, or leaves it to the end of the program: then it stays
/// reachable from here, so that a leak checker does not count it.
class SessionHolder {
 public:
  SessionHolder(std::unique_ptr<Session> session, DocumentAtEnd atEnd)
      : m_session(std::move(session)), m_atEnd(atEnd) {}
  SessionHolder(const SessionHolder&) = delete;
  SessionHolder& operator=(const SessionHolder&) = delete;
  // Doing this in the destructor covers every way out of a command, early returns and exceptions
  // included. After release() the unique_ptr is empty and frees nothing, so the document's
  // destructor does not run; output must not depend on it.
  ~SessionHolder() {
    if (m_atEnd == DocumentAtEnd::kLeftToTheSystem) s_leftToTheSystem = m_session.release();
  }
  // The holder being const does not make the session const: both commands keep a const holder and
  // still open and change its document.
  Session& operator*() const { return *m_session; }

 private:
  static inline Session* s_leftToTheSystem = nullptr;
  std::unique_ptr<Session> m_session;
  DocumentAtEnd m_atEnd;
};

int Normalize(const NormalizeOptions& options, std::ostream& out, std::ostream& err, DocumentAtEnd atEnd) {
  // Declared before messages and session so that it is destroyed after them: messages is given a
  // plain pointer to this stream, which is null without --messages.
  std::unique_ptr<std::ofstream> jsonLines;
  if (options.messages) {
    jsonLines = std::make_unique<std::ofstream>(*options.messages, std::ios::binary | std::ios::trunc);
    if (!*jsonLines) {
      err << "litmark-cli: cannot write " << *options.messages << '\n';
      return kExitFailure;
    }
  }
  CliMessages messages(err, jsonLines.get(), options.answerYes);
  const SessionHolder session(
      std::make_unique<Session>(MakeSettings(options.translate, options.bufferSize, options.definitions),
                                messages, !options.definitions),
      atEnd);
  CLitmarkDoc& doc = (*session).document;
  // Only the status is set here; what went wrong reaches the user through messages.
  if (!doc.OnOpenDocument(options.input)) return kExitFailure;

  if (options.sort) {
    doc.m_records.StoreRecord();
    doc.m_records.SortByKey();
    doc.m_records.GoFirst(true);
  }
  // With -o the document saves the file itself and its result becomes the exit status. The lines
  // below serve standard output only.
  if (options.output) return doc.OnSaveDocument(*options.output) ? kExitSuccess : kExitFailure;

  doc.m_records.StoreRecord();
  StreamSink sink(out);
  WriteFile(doc.m_records, sink);
  // Buffered bytes may fail to go out only at the flush, so testing the stream earlier could
  // report success for output that was cut short.
  out.flush();
  if (!out) {
    err << "litmark-cli: cannot write standard output\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

int Find(const FindOptions& options, std::ostream& out, std::ostream& err, DocumentAtEnd atEnd) {
  CliMessages messages(err, nullptr, true);
  const SessionHolder session(
      std::make_unique<Session>(MakeSettings(true, std::nullopt, std::nullopt), messages, true), atEnd);
  CLitmarkDoc& doc = (*session).document;
  CBibDatabase& records = doc.m_records;
  if (!doc.OnOpenDocument(options.input)) return kExitFailure;

  // Without Match Case the Find dialogs look for the lower-cased text.
  const std::string pattern = options.matchCase ? options.text : text::ToLower(options.text);
  int field = -2;
  int position = -1;
  // No match is not an error, yet it gives the same status as an INPUT that cannot be read, as the
  // usage text says.
  if (!records.Find(field, position, pattern, true, false, options.matchCase,
                    options.inSelection, true))
    return kExitFailure;
  for (int i = 0; i < records.GetCount(); ++i) {
    const CBibRecord* record = records.RecordAt(i);
    // The search leaves its matches marked, so the marks are the result list. Numbers count from
    // 1: the record at index 0 is printed as 1.
    if (record->m_bSelected) out << (i + 1) << '\t' << record->m_strKey << '\n';
  }
  out.flush();
  return kExitSuccess;
}

}  // namespace

int RunLitmarkCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  DocumentAtEnd atEnd) {
  try {
    if (args.empty()) throw UsageError{"no command given"};
    // Help is looked for before the command is, so "find --help" works without the arguments find
    // requires. The search ends at "--", which lets "find -- -h a.bib" look for the text "-h".
    for (const std::string& arg : args) {
      if (arg == "--") break;
      if (arg == "--help" || arg == "-h") {
        out << kCliUsage;
        return kExitSuccess;
      }
    }
    const std::string& command = args.front();
    if (command == "--version") {
      out << "litmark-cli " << LITMARK_VERSION << '\n';
      return kExitSuccess;
    }
    // Parsing is complete before Normalize begins, so wrong usage is reported before any file is
    // created or emptied.
    if (command == "normalize") return Normalize(ParseNormalize(args), out, err, atEnd);
    if (command == "find") return Find(ParseFind(args), out, err, atEnd);
    if (command == "check") return RunCheckCommand(args, out, err, atEnd);
    if (command == "convert") return RunConvert(args, out, err);
    if (command == "edit") return RunEditCommand(args, out, err, atEnd);
    throw UsageError{"unknown command " + command};
  } catch (const UsageError& error) {
    err << "litmark-cli: " << error.text << "\n\n" << kCliUsage;
    return kExitUsage;
  }
}
