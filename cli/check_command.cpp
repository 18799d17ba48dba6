/*
 * Runs the check command: it parses the arguments, opens INPUT in a document without windows and
 * prints what CheckDatabase finds, one line per finding. A CheckSession is tied to one mode,
 * because its constructor sets the entry types the file is read with. Without --mode the file is
 * read as BibTeX first and its records then decide the mode; a biblatex result gives up that
 * session and reads the file again in a new one. Findings go to out, usage errors and notices to
 * err.
 */
#include "cli/check_command.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "bibtex/biblatex_definitions.h"
#include "bibtex/default_definitions.h"
#include "cli/cli_messages.h"
#include "model/database_check.h"

const std::string_view kCheckUsage = "       litmark-cli check [--mode bibtex|biblatex] INPUT\n";

namespace {

// Status 1 means that something was found, so an INPUT that cannot be read shares 2 with wrong
// usage here, while normalize and find return kExitFailure for it.
constexpr int kCheckFoundNothing = 0;
constexpr int kCheckFound = 1;
constexpr int kCheckTrouble = 2;

/// A document without windows on the built-in definitions of one mode.
struct CheckSession {
  CheckSession(Messages& messages, DatabaseMode mode)
      : settings(CSettingsFile::InMemory()),
        document(settings, messages, chooser, waitCursor, std::string()) {
    if (!settings::Set(settings, settings::kTranslate, true))
      throw std::logic_error("settings in memory could not be written");
    document.SetBuiltInDefinitions(
        std::string(mode == DatabaseMode::kBiblatex ? kBiblatexDefinitions : kDefaultDefinitions));
    document.SetStampsFiles(false);
    // The check decides the mode itself, and reads the file again when it
    // is biblatex's.
    document.SetOpeningMode(mode);
  }
  // Members are constructed in the order declared, so document, which is given the other three,
  // has to stay last.
  CSettingsFile settings;
  NoFileChooser chooser;
  NoWaitCursor waitCursor;
  CLitmarkDoc document;
};

/// The session is freed at the end, or left to the system with the rest of
/// the program's memory (as the other commands do).
/// Reachable from here, so that a leak checker does not count it.
[[maybe_unused]] CheckSession* g_leftToTheSystem = nullptr;

void Release(std::unique_ptr<CheckSession> session, DocumentAtEnd atEnd) {
  if (atEnd == DocumentAtEnd::kLeftToTheSystem) g_leftToTheSystem = session.release();
}

// The third column is never blank: without a field it reads "(key)" for a numbered record and
// "(file)" when the record number is 0.
void PrintFinding(std::ostream& out, const Finding& finding) {
  const std::string_view field = !finding.field.empty() ? std::string_view(finding.field)
                                 : finding.record > 0   ? std::string_view("(key)")
                                                        : std::string_view("(file)");
  out << finding.record << '\t' << finding.key << '\t' << field << '\t' << finding.problem;
  // A fix that is present but empty differs from no fix at all: it suggests taking the field out.
  if (finding.fix)
    out << (finding.fix->empty() ? " Suggested: remove the field." : " Suggested: " + *finding.fix);
  out << '\n';
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    DocumentAtEnd atEnd) {
  std::optional<DatabaseMode> mode;
  std::optional<std::string> input;
  bool optionsEnded = false;
  const auto usage = [&](const std::string& text) {
    err << "litmark-cli: " << text << "\n\n" << kCliUsage;
    return kCheckTrouble;
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Just the first "--" is dropped. After it even "--mode" counts as INPUT, so "check -- -a.bib"
    // opens -a.bib.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--mode") {
      if (i + 1 == args.size()) return usage("--mode needs a value");
      const std::string& value = args[++i];
      if (value == "bibtex")
        mode = DatabaseMode::kBibTeX;
      else if (value == "biblatex")
        mode = DatabaseMode::kBiblatex;
      else
        return usage("--mode takes bibtex or biblatex");
    } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      return usage("unknown option " + arg);
    } else if (input) {
      return usage("check takes one INPUT");
    } else {
      input = arg;
    }
  }
  if (!input) return usage("check needs an INPUT");

  CliMessages messages(err, nullptr, true);
  auto session = std::make_unique<CheckSession>(messages, mode.value_or(DatabaseMode::kBibTeX));
  if (!session->document.OnOpenDocument(*input)) {
    Release(std::move(session), atEnd);
    return kCheckTrouble;
  }
  if (!mode) {
    // As the editor opens a file: in the mode its contents show, read again
    // with biblatex's entry types when they are biblatex's.
    const DetectedMode detected = DetectDatabaseMode(session->document.m_records);
    mode = detected.mode;
    if (detected.mode == DatabaseMode::kBiblatex) {
      err << "litmark-cli: " << *input << " is checked as a biblatex database (" << detected.reason << ")\n";
      Release(std::move(session), atEnd);
      session = std::make_unique<CheckSession>(messages, DatabaseMode::kBiblatex);
      if (!session->document.OnOpenDocument(*input)) {
        Release(std::move(session), atEnd);
        return kCheckTrouble;
      }
    }
  }
  CBibDatabase& records = session->document.m_records;
  records.StoreRecord();
  const std::vector<Finding> findings = CheckDatabase(records, *mode);
  for (const Finding& finding : findings) PrintFinding(out, finding);
  // Flushed before the stream is tested, since buffered output may fail only now. A failed write
  // gives 2 even when there were findings.
  out.flush();
  Release(std::move(session), atEnd);
  if (!out) {
    err << "litmark-cli: cannot write standard output\n";
    return kCheckTrouble;
  }
  return findings.empty() ? kCheckFoundNothing : kCheckFound;
}
