/*
 * Turns one bibliography file into text of another format. The arguments become a ConvertOptions,
 * the input is read whole, its format comes from --from or is detected, and its records go into a
 * CBibDatabase that Written renders as one string. Only the finished string goes to the -o file or
 * to out, so a failed read leaves no partial result. Usage errors travel as ConvertUsageError to
 * RunConvert and end in kExitUsage; failures met later are said on err where they occur and end in
 * kExitFailure.
 */
#include "cli/convert_command.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "app/safe_save.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "exchange/csl_json.h"
#include "exchange/database_exchange.h"
#include "exchange/new_records.h"
#include "exchange/foreign_import.h"
#include "exchange/formatted_reference.h"
#include "exchange/ris.h"
#include "model/bib_database.h"
#include "model/encoding.h"

namespace {

using exchange::RecordFormat;

enum class Output { kBibTeX, kRis, kCslJson, kHtml, kMarkdown, kText };

// An empty from leaves the choice to DetectFormat, and an empty output sends the text to the out
// stream.
struct ConvertOptions {
  std::optional<RecordFormat> from;
  Output to = Output::kBibTeX;
  bool partial = false;
  std::string input;
  std::optional<std::string> output;
};

// Not derived from std::exception, so a handler for read errors such as the one in Convert would
// let it pass on to RunConvert.
struct ConvertUsageError {
  std::string text;
};

RecordFormat ParseFrom(const std::string& name) {
  if (name == "ris") return RecordFormat::kRis;
  if (name == "endnote") return RecordFormat::kEndNote;
  if (name == "nbib") return RecordFormat::kMedline;
  if (name == "csl-json") return RecordFormat::kCslJson;
  if (name == "bibtex") return RecordFormat::kBibTeX;
  throw ConvertUsageError{"--from takes ris, endnote, nbib, csl-json or bibtex, not \"" + name + "\""};
}

Output ParseTo(const std::string& name) {
  if (name == "bibtex") return Output::kBibTeX;
  if (name == "ris") return Output::kRis;
  if (name == "csl-json") return Output::kCslJson;
  if (name == "html") return Output::kHtml;
  if (name == "markdown") return Output::kMarkdown;
  if (name == "text") return Output::kText;
  throw ConvertUsageError{"--to takes bibtex, ris, csl-json, html, markdown or text, not \"" + name + "\""};
}

// args[0] is the command name, so the scan starts at 1. An option given twice keeps its last
// value, while a second INPUT is an error.
ConvertOptions ParseConvert(const std::vector<std::string>& args) {
  ConvertOptions options;
  bool haveInput = false;
  // options.to has a default, so only this flag tells a missing --to from "--to bibtex".
  bool haveTo = false;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument, whatever it looks like, and moves i past it: in "-o --partial
    // x.ris" the output is named --partial and x.ris is the INPUT. arg is bound to the element and
    // not to i, so it still names the option afterwards.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw ConvertUsageError{arg + " needs a value"};
      return args[++i];
    };
    // The size test must come before front(), which needs a non-empty string. It also makes a lone
    // "-" an INPUT name instead of an unknown option.
    if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
      if (haveInput) throw ConvertUsageError{"convert takes one INPUT"};
      options.input = arg;
      haveInput = true;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--from") {
      options.from = ParseFrom(value());
    } else if (arg == "--to") {
      options.to = ParseTo(value());
      haveTo = true;
    } else if (arg == "--partial") {
      options.partial = true;
    } else if (arg == "-o") {
      options.output = value();
    } else {
      throw ConvertUsageError{"unknown option " + arg};
    }
  }
  if (!haveTo) throw ConvertUsageError{"convert needs --to FORMAT"};
  if (!haveInput) throw ConvertUsageError{"convert needs an INPUT"};
  return options;
}

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Stream buffer iterators skip no whitespace, so the bytes arrive unchanged. An empty file gives
  // an empty string, which callers can tell from the nullopt of a failed read.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string Written(CBibDatabase& records, Output to) {
  // BibTeX is written from the database itself; the other formats share the list of exchange
  // records built next.
  if (to == Output::kBibTeX) return WriteFileToString(records);
  const std::vector<exchange::ExchangeRecord> list = exchange::ExchangeRecordsOf(records);
  switch (to) {
    case Output::kRis: return exchange::WriteRis(list);
    case Output::kCslJson: return exchange::WriteCslJson(list);
    case Output::kHtml: return exchange::FormattedList(list, exchange::ListFormat::kHtml);
    case Output::kMarkdown: return exchange::FormattedList(list, exchange::ListFormat::kMarkdown);
    case Output::kText: return exchange::FormattedList(list, exchange::ListFormat::kText);
    // Dealt with at the top; named here so that the switch covers each Output and a compiler can
    // warn when a new one is left out.
    case Output::kBibTeX: break;
  }
  return {};
}

// Reads a text of another format into records; false when nothing is to
// be written (the text is malformed and the records that could be read
// were not asked for).
bool ReadForeignInto(CBibDatabase& records, RecordFormat format, const std::string& bytes,
                     const ConvertOptions& options, std::ostream& err) {
  const text::Decoded decoded = text::DecodeFileBytes(bytes);
  exchange::ImportResult result = exchange::ReadForeign(format, decoded.text);
  if (result.problem) {
    err << "litmark-cli: " << exchange::ProblemText(*result.problem, options.input) << '\n';
    if (!options.partial) {
      err << "litmark-cli: nothing written; --partial writes the " << result.records.size()
          << " records that could be read\n";
      return false;
    }
  }
  // Composed before the records are moved out of result two statements further on, since the text
  // is made from result.
  const std::string imported = exchange::ImportedText(result, options.input);
  const exchange::KeyRule rule;  // the default pattern, as a first start has it
  exchange::AppendToDatabase(records, std::move(result.records), &rule);
  err << imported << '\n';
  return true;
}

int Convert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> bytes = ReadBytes(options.input);
  if (!bytes) {
    err << "litmark-cli: cannot read " << options.input << '\n';
    return kExitFailure;
  }
  // With --from given, DetectFormat is not called at all.
  const std::optional<RecordFormat> format =
      options.from ? options.from : exchange::DetectFormat(options.input, *bytes);
  if (!format) {
    err << "litmark-cli: " << options.input << " is in no format convert knows; name it with --from\n";
    return kExitFailure;
  }

  CliMessages messages(err, nullptr, true);
  // Declared before records and so destroyed after it, because records points to it through
  // m_pTypes.
  CBibDatabase definitions(&messages);
  CBibDatabase records(&messages);
  try {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    // BibTeX goes to the reader as raw bytes, while ReadForeignInto decodes the other formats
    // first. When that returns false it has already written the reason to err, so nothing is added
    // here.
    if (*format == RecordFormat::kBibTeX)
      ReadFile(records, *bytes);
    else if (!ReadForeignInto(records, *format, *bytes, options, err))
      return kExitFailure;
  } catch (const std::exception&) {
    err << "litmark-cli: cannot read " << options.input << '\n';  // the reader has said why
    return kExitFailure;
  }
  records.GoFirst(true);
  records.StoreRecord();

  const std::string text = Written(records, options.to);
  if (options.output) {
    std::error_code error;
    // A save can fail with error unset; the message then ends after the file name.
    if (!SaveFileSafely(
            *options.output, [&](ByteSink& sink) { sink.Write(text); }, &error)) {
      err << "litmark-cli: cannot write " << *options.output << (error ? ": " + error.message() : "") << '\n';
      return kExitFailure;
    }
    return kExitSuccess;
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushed before the test, so that a write error still waiting in the buffer turns into a
  // failure status.
  out.flush();
  if (!out) {
    err << "litmark-cli: cannot write standard output\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

// ParseConvert finishes before Convert starts, so a usage error is reported before any file is
// opened.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return Convert(ParseConvert(args), out, err);
  } catch (const ConvertUsageError& error) {
    err << "litmark-cli: " << error.text << "\n\n" << kCliUsage;
    return kExitUsage;
  }
}
