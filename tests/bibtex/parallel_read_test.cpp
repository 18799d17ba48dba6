// Reading a text in pieces on several threads must leave exactly what
// reading it in one go leaves: the same records with every member, the same
// working records and cursors, macros, preamble, unread rest and pending
// error, the same entry types with the field names the read added, and the
// same messages and questions in the same order, and so the same saved file.

#include "bibtex/parallel_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "bibtex/text_reader.h"
#include "model/bib_database.h"
#include "model/encoding.h"
#include "model/parallel.h"
#include "model/text.h"
#include "recording_messages.h"

namespace {

namespace fs = std::filesystem;

void Describe(std::ostringstream& out, const char* what, const CBibRecord& r) {
  out << what << " type=" << r.m_nType << " key=[" << r.m_strKey << "] typeName=[" << r.m_strTypeName
      << "] marks=" << r.m_bSelected << r.m_bWasSelected << " extra=[" << r.m_strExtra << "] leading=[" << r.m_strLeading << "]\n";
  for (int i = 0; i < r.FieldCount(); ++i)
    out << "  " << i << (r.IsPresentEmpty(i) ? "!" : "") << "=[" << r.FieldRef(i) << "]\n";
}

void DescribeList(std::ostringstream& out, const CBibDatabase& db) {
  out << "count=" << db.GetCount() << " record=" << db.m_nRecord << " pos=" << db.m_posCurrent
      << " bof=" << db.m_bBOF << " eof=" << db.m_bEOF << "\n";
  for (int i = 0; i < db.GetCount(); ++i) Describe(out, "record", *db.RecordAt(i));
  Describe(out, "work", db.m_work);
}

void DescribeTexts(std::ostringstream& out, const char* what, const std::vector<std::string>& texts) {
  for (const std::string& t : texts) out << what << "=[" << t << "]\n";
}

/// Everything of a records database and its definitions that a read can
/// change, one item a line.
std::string StateOf(const CBibDatabase& records) {
  std::ostringstream out;
  DescribeList(out, records);
  DescribeTexts(out, "macro", records.m_astrMacroNames);
  DescribeTexts(out, "value", records.m_astrMacroValues);
  out << "preamble=[" << records.m_strPreamble << "]\ntrailing=[" << records.m_strTrailingText
      << "]\nunread=[" << records.m_strUnreadText << "]\nerror=["
      << records.m_strError << "]\nencoding=" << records.m_encoding.DisplayName()
      << " stray=" << records.m_nStrayBytes << "\n";
  out << "--- definitions\n";
  DescribeList(out, *records.m_pTypes);
  DescribeTexts(out, "typeName", records.m_pTypes->m_astrTypeNames);
  DescribeTexts(out, "typeLabel", records.m_pTypes->m_astrTypeLabels);
  return out.str();
}

struct Settings {
  bool translate = true;
  int bufferSize = CBibDatabase::kDefaultBufferSize;
  Messages::Answer answer = Messages::Answer::Yes;
};

struct Result {
  std::string state;
  std::vector<RecordingMessages::Entry> messages;
  bool abandoned = false;
  std::string saved;  // the records written again; empty when the read was abandoned
  reader::PieceReport report;
};

// Reads text into a new records database with the default definitions:
// in pieces when options are given, otherwise in one go.
Result Read(std::string_view text, const Settings& settings, const reader::PieceOptions* options) {
  RecordingMessages messages;
  messages.m_defaultAnswer = settings.answer;
  CBibDatabase definitions(&messages);
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase records(&messages);
  records.m_pTypes = &definitions;
  records.m_bTranslate = settings.translate;
  records.m_nBufferSize = settings.bufferSize;
  Result result;
  try {
    if (options)
      result.report = reader::ReadTextInPieces(records, text, true, *options);
    else
      reader::ReadText(records, text, true);
  } catch (const ReadAbandoned&) {
    result.abandoned = true;
  }
  result.state = StateOf(records);
  result.messages = messages.m_entries;
  if (!result.abandoned) result.saved = WriteFileToString(records);
  return result;
}

// Reads a file's bytes with ReadFile, which decodes them, into a new records
// database with the default definitions.
Result ReadWholeFile(std::string_view bytes, const reader::PieceOptions& options) {
  RecordingMessages messages;
  CBibDatabase definitions(&messages);
  ReadFile(definitions, kDefaultDefinitions);
  CBibDatabase records(&messages);
  records.m_pTypes = &definitions;
  ReadFile(records, bytes, std::nullopt, options);
  Result result;
  result.state = StateOf(records);
  result.messages = messages.m_entries;
  return result;
}

// The first line where two states differ, with the lines before it.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a);
  std::istringstream sb(b);
  std::vector<std::string> before;
  for (int line = 1;; ++line) {
    std::string la;
    std::string lb;
    const bool moreA = static_cast<bool>(std::getline(sa, la));
    const bool moreB = static_cast<bool>(std::getline(sb, lb));
    if (!moreA && !moreB) return "no difference";
    if (la != lb || moreA != moreB) {
      std::ostringstream out;
      out << "line " << line << " differs\n";
      for (const std::string& l : before) out << "    " << l << "\n";
      out << "one go:    " << la << "\nin pieces: " << lb << "\n";
      return out.str();
    }
    before.push_back(la);
    if (before.size() > 4) before.erase(before.begin());
  }
}

std::string Messages(const std::vector<RecordingMessages::Entry>& entries) {
  std::string out;
  for (const auto& e : entries) out += "  [" + e.text + "]\n";
  return out;
}

reader::PieceOptions Pieces(unsigned count) {
  reader::PieceOptions options;
  options.threads = 4;
  options.minPieceBytes = 1;
  options.piecesPerThread = (count + 3) / 4;
  options.measureCores = false;
  return options;
}

// Reads text in one go and in pieces and expects the same; gives the report
// of the read in pieces.
reader::PieceReport ExpectSameRead(std::string_view text, const Settings& settings,
                                   const reader::PieceOptions& options) {
  const Result once = Read(text, settings, nullptr);
  const Result pieces = Read(text, settings, &options);
  EXPECT_EQ(once.abandoned, pieces.abandoned);
  EXPECT_TRUE(once.state == pieces.state) << FirstDifference(once.state, pieces.state);
  EXPECT_TRUE(once.messages == pieces.messages) << "one go:\n"
                                                << Messages(once.messages) << "in pieces:\n"
                                                << Messages(pieces.messages);
  EXPECT_TRUE(once.saved == pieces.saved) << FirstDifference(once.saved, pieces.saved);
  return pieces.report;
}

// A file with most of what the reader meets: records of several types in
// any letter case, fields the types lack, macros, comments, entries of
// undefined types, parenthesis form, quoted, raw and concatenated values,
// accents, nested braces, several fields on one line.
std::string SyntheticBib(unsigned seed, int records, bool crlf = false) {
  std::mt19937 rng(seed);
  const auto pick = [&](auto const& list) { return list[rng() % std::size(list)]; };
  static const char* const kTypes[] = {"article", "Book", "INPROCEEDINGS", "misc", "techreport", "phdthesis"};
  static const char* const kKnown[] = {"author", "title",     "Year", "JOURNAL",
                                       "pages",  "publisher", "note", "booktitle"};
  static const char* const kUnknown[] = {"doi",  "abstract", "Keywords", "url",
                                         "isbn", "x-note",   "language", "eprint"};
  static const char* const kValues[] = {"{Jos{\\'e} Garc{\\'\\i}a and Weber, No{\\\"e}l}",
                                        "\"A {Quoted} Title\"",
                                        "1999",
                                        "jan",
                                        "\"Part\" # jan # {2}",
                                        "{Nested {braces {deep}} and \\emph{more}}",
                                        "{  Spaced   value  }",
                                        "{\\ss ection {\\AA }ngstr{\\\"o}m}",
                                        "{}"};
  const std::string nl = crlf ? "\r\n" : "\n";
  std::string out =
      "% synthetic" + nl + "@preamble{ \"\\newcommand{\\x}{}\" }" + nl + "@string{acm = \"ACM\"}" + nl;
  for (int r = 0; r < records; ++r) {
    const unsigned kind = rng() % 20;
    if (kind == 0) {
      out += "@string{m" + std::to_string(r) + " = {Macro " + std::to_string(r) + "}}" + nl + nl;
      continue;
    }
    if (kind == 1) {
      out += "@comment{checked " + std::to_string(r) + "}" + nl + nl;
      continue;
    }
    if (kind == 2) out += "% a comment line, with an e-mail@example.org in it" + nl;
    const bool parens = kind == 3;
    out += std::string("@") + pick(kTypes) + (parens ? "(" : "{") + "key" + std::to_string(r) + "," + nl;
    const int fields = 1 + static_cast<int>(rng() % 6);
    std::vector<std::string> names;  // each field once: a second one is asked about
    const auto unused = [&](const char* name) {
      const std::string lower = text::ToLower(name);
      if (std::find(names.begin(), names.end(), lower) != names.end()) return false;
      names.push_back(lower);
      return true;
    };
    for (int f = 0; f < fields; ++f) {
      // Fields new to a type now and then, late in the file as well.
      const char* name = rng() % 5 == 0 ? pick(kUnknown) : pick(kKnown);
      if (!unused(name)) continue;
      out += std::string("  ") + name + " = " + pick(kValues);
      const char* second = pick(kUnknown);
      if (rng() % 6 == 0 && unused(second)) out += std::string(", ") + second + " = {on the same line}";
      out += f + 1 < fields || rng() % 2 ? "," : "";
      out += nl;
    }
    out += parens ? ")" : "}";
    out += nl + nl;
  }
  return out;
}

// A few random edits of single bytes, half of them near the start of an
// entry, where the pieces are cut.
std::string Mutated(std::string text, unsigned seed, int edits) {
  std::mt19937 rng(seed);
  static constexpr std::string_view kBytes = "{}()@\"=,#%\\ \n\tazZ\xC3";
  for (int e = 0; e < edits && !text.empty(); ++e) {
    std::size_t at = rng() % text.size();
    if (rng() % 2) {
      const std::size_t entry = text.find("\n@", at);
      if (entry != std::string::npos) at = std::min(text.size() - 1, entry + rng() % 14);
      if (at >= 3 && rng() % 3 == 0) at -= 3;
    }
    const char byte = kBytes[rng() % kBytes.size()];
    switch (rng() % 3) {
      case 0:
        text[at] = byte;
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, byte);
        break;
    }
  }
  return text;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<fs::path> CorpusFiles() {
  const fs::path corpus = fs::path(LITMARK_SHARED_DIR) / "corpus";
  std::vector<fs::path> files;
  if (!fs::is_directory(corpus)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus))
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ParallelRead, CorpusFilesReadAsInOneGo) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no shared corpus beside the checkout";
  std::size_t taken = 0;  // pieces taken over, the first ones of each read included
  for (const fs::path& file : files) {
    const std::string text = text::DecodeFileBytes(ReadBytes(file)).text;
    for (const unsigned pieces : {3u, 16u, 200u}) {
      SCOPED_TRACE(file.filename().string() + " in " + std::to_string(pieces) + " pieces");
      taken += ExpectSameRead(text, {}, Pieces(pieces)).taken;
    }
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(file.filename().string() + " mutated, seed " + std::to_string(seed));
      Settings settings;
      settings.answer = seed % 2 ? Messages::Answer::Yes : Messages::Answer::No;
      ExpectSameRead(Mutated(text, seed, 1 + static_cast<int>(seed % 4)), settings, Pieces(24));
    }
  }
  // Most pieces of real files are taken over, not read again in one go.
  EXPECT_GT(taken, 20 * files.size());
}

TEST(ParallelRead, MutatedFilesReadAsInOneGo) {
  for (unsigned seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string text =
        Mutated(SyntheticBib(seed, 60, seed % 7 == 0), seed * 31, static_cast<int>(seed % 5));
    Settings settings;
    settings.answer = seed % 3 == 0 ? Messages::Answer::No : Messages::Answer::Yes;
    settings.translate = seed % 4 != 0;
    if (seed % 5 == 0) settings.bufferSize = 150 + static_cast<int>(seed);
    ExpectSameRead(text, settings, Pieces(2 + seed % 30));
  }
}

// Damaged versions of each file for the read in pieces of a few kilobytes;
// LITMARK_PIECE_VERSIONS asks for more in a longer run.
unsigned PieceVersionsPerFile() {
  const char* value = std::getenv("LITMARK_PIECE_VERSIONS");
  const int n = value ? std::atoi(value) : 0;
  return n > 0 ? static_cast<unsigned>(n) : 6;
}

// Pieces of about the given size, as many as the text holds, on every core
// and at least two threads.
reader::PieceOptions PiecesOfBytes(std::size_t bytes) {
  reader::PieceOptions options;
  options.threads = std::max(parallel::UsableCores(), 2u);
  options.minPieceBytes = bytes;
  options.piecesPerThread = 1u << 20;
  options.measureCores = false;
  return options;
}

// Real files and damaged versions of them cut into pieces of a few
// kilobytes, so that a large file has a hundred cuts: the joins between the
// pieces, not only the start of a few, must give the records, messages and
// saved file of the read in one go.
TEST(ParallelRead, DamagedFilesInPiecesOfAFewKilobytesReadAndSaveAsInOneGo) {
  std::vector<std::pair<std::string, std::string>> files;  // name, decoded text
  for (const fs::path& file : CorpusFiles()) {
    std::string text = text::DecodeFileBytes(ReadBytes(file)).text;
    if (text.size() >= 4096) files.emplace_back(file.filename().string(), std::move(text));
  }
  files.emplace_back("synthetic", SyntheticBib(11, 1500));
  static constexpr std::size_t kPieceBytes[] = {1024, 2048, 4096};
  const unsigned versions = PieceVersionsPerFile();
  for (std::size_t f = 0; f < files.size(); ++f) {
    const auto& [name, text] = files[f];
    for (unsigned v = 0; v <= versions && !HasFailure(); ++v) {
      SCOPED_TRACE(name +
                   (v == 0 ? std::string(" as it is") : ", damaged version " + std::to_string(v)));
      const std::string read =
          v == 0 ? text
                 : Mutated(text, static_cast<unsigned>(f) * 7919 + v, 1 + static_cast<int>(v % 8));
      Settings settings;
      settings.answer = v % 2 ? Messages::Answer::Yes : Messages::Answer::No;
      settings.translate = v % 3 != 2;
      if (v % 5 == 4) settings.bufferSize = 200 + static_cast<int>(v);
      const reader::PieceReport report =
          ExpectSameRead(read, settings, PiecesOfBytes(kPieceBytes[v % 3]));
      if (v == 0) {
        EXPECT_GE(report.pieces, text.size() / kPieceBytes[0] / 4);
        EXPECT_GT(report.taken, 1u);
      }
    }
  }
}

// The cases where a piece cannot be taken over as it was read, and clean
// files, which must be taken over whole: otherwise the comparisons above
// would only ever compare the read in one go with itself.
TEST(ParallelRead, PiecesAreTakenOverWhereTheyCanBe) {
  struct Case {
    const char* name;
    std::string text;
    bool whole;  // every piece taken over
    int rounds;  // 0: any number
  };
  const std::string clean = SyntheticBib(5, 80);
  std::string perLine;  // new field names one a line, late in the file
  for (int r = 0; r < 60; ++r)
    perLine += "@article{k" + std::to_string(r) + ",\n  title = {T},\n  f" + std::to_string(r / 10) +
               " = {v}\n}\n\n";
  std::string oneLine;  // new field names the quick look at lines misses
  for (int r = 0; r < 60; ++r)
    oneLine += "@article{k" + std::to_string(r) + ", title = {T}, g" + std::to_string(r / 10) + " = {v}}\n";
  const std::string question = perLine.substr(0, perLine.size() / 2) + "@article{bad, title = {x} y}\n" +
                               perLine.substr(perLine.size() / 2);
  const std::string pending =
      perLine.substr(0, perLine.size() / 2) + "@string{a b = {x}}\n" + perLine.substr(perLine.size() / 2);
  const Case cases[] = {
      {"clean file", clean, true, 0},
      {"crlf line ends", SyntheticBib(6, 80, true), true, 0},
      {"new field names one a line", perLine, true, 1},
      {"new field names on one line", oneLine, true, 0},
      {"a question in the middle", question, false, 0},
      {"an error left pending by a macro entry", pending, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const reader::PieceReport report = ExpectSameRead(c.text, {}, Pieces(12));
    if (c.whole) {
      const Result once = Read(c.text, {}, nullptr);
      EXPECT_TRUE(once.messages.empty()) << "not a clean file:\n" << Messages(once.messages);
    }
    EXPECT_GT(report.pieces, 1u);
    if (c.whole) {
      EXPECT_EQ(report.taken, report.pieces);
    } else {
      EXPECT_LT(report.taken, report.pieces);
      EXPECT_GT(report.taken, 0u);
    }
    if (c.rounds != 0) {
      EXPECT_EQ(report.rounds, c.rounds);
    }
  }
}

// ReadFile reads a large file in pieces by itself, in whatever line ends and
// code page: the result is its read in one go, with everything ReadFile
// sets up for the read (encoding, stray bytes) as well.
TEST(ParallelRead, ReadFileOfALargeFileReadsAsInOneGo) {
  std::string lf;
  for (unsigned part = 0; lf.size() < 1200 * 1024; ++part) lf += SyntheticBib(100 + part, 400);
  std::string crlf;
  for (unsigned part = 0; crlf.size() < 1200 * 1024; ++part) crlf += SyntheticBib(200 + part, 400, true);
  std::string stray = lf;
  stray.insert(stray.size() / 2, "\xA9 stray byte");
  const struct {
    const char* name;
    const std::string& bytes;
  } files[] = {{"line feeds", lf}, {"carriage returns and line feeds", crlf}, {"a stray byte", stray}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const Result once = ReadWholeFile(file.bytes, reader::PieceOptions::InOneGo());
    const Result inPieces = ReadWholeFile(file.bytes, Pieces(8));
    EXPECT_TRUE(once.state == inPieces.state) << FirstDifference(once.state, inPieces.state);
    EXPECT_TRUE(once.messages == inPieces.messages) << Messages(inPieces.messages);
  }
}

// Records what a read says it has passed, from any thread.
class PassedRanges final : public reader::PassedBytes {
 public:
  void Passed(std::size_t from, std::size_t to) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ranges.emplace_back(from, to);
  }
  std::vector<std::pair<std::size_t, std::size_t>> m_ranges;

 private:
  std::mutex m_mutex;
};

// A read tells of the file's bytes as it passes them, in one go and in
// pieces, and from a decoded copy only of the file's bytes as a whole: every
// range lies in the file, and together they cover it, so that none of it has
// to stay in memory to the end. Telling changes nothing of what is read.
TEST(ParallelRead, ReadFileTellsOfThePassedBytes) {
  std::string utf8;
  for (unsigned part = 0; utf8.size() < 3 * 1024 * 1024; ++part) utf8 += SyntheticBib(300 + part, 400);
  std::string stray = utf8;
  stray.insert(stray.size() / 2, "\xA9 stray byte");
  const struct {
    const char* name;
    const std::string& bytes;
    bool inPieces;
  } cases[] = {{"UTF-8 in one go", utf8, false},
               {"UTF-8 in pieces", utf8, true},
               {"a stray byte in one go", stray, false},
               {"a stray byte in pieces", stray, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PassedRanges told;
    reader::PieceOptions options = c.inPieces ? Pieces(8) : reader::PieceOptions::InOneGo();
    const Result silent = ReadWholeFile(c.bytes, options);
    options.passed = &told;
    const Result telling = ReadWholeFile(c.bytes, options);
    EXPECT_TRUE(silent.state == telling.state) << FirstDifference(silent.state, telling.state);

    std::sort(told.m_ranges.begin(), told.m_ranges.end());
    std::size_t covered = 0;
    for (const auto& [from, to] : told.m_ranges) {
      EXPECT_LE(from, to);
      EXPECT_LE(to, c.bytes.size());
      if (from <= covered) covered = std::max(covered, to);
    }
    EXPECT_EQ(covered, c.bytes.size());
    // Read in place, the read tells as it goes, not only at its end.
    if (&c.bytes == &utf8) {
      EXPECT_GT(told.m_ranges.size(), 2u);
    }
  }
}

// Checked in pieces, bytes are valid UTF-8 exactly when they are as a whole:
// sequences that the cuts would split, and faults right at a cut, included.
TEST(ParallelRead, Utf8CheckInPiecesAgreesWithTheWholeCheck) {
  static constexpr std::string_view kBytes[] = {
      "a",    "\n",   "\xC3\xA9", "\xE2\x80\x93", "\xF0\x9F\x98\x80",
      "\xC3", "\x80", "\xFF",     "\xED\xA0\x80", "\xC0\xAF"};
  std::mt19937 rng(7);
  reader::PieceOptions options;
  options.threads = 4;
  options.minPieceBytes = 3;
  int invalid = 0;
  for (int n = 0; n < 400; ++n) {
    std::string bytes;
    const int parts = 1 + static_cast<int>(rng() % 40);
    // Mostly valid parts, so that both answers come up often.
    for (int p = 0; p < parts; ++p) bytes += kBytes[rng() % 100 < 97 ? rng() % 5 : 5 + rng() % 5];
    const bool whole = text::IsValidUtf8(bytes);
    invalid += whole ? 0 : 1;
    EXPECT_EQ(reader::IsValidUtf8InPieces(bytes, options), whole) << testing::PrintToString(bytes);
  }
  EXPECT_GT(invalid, 20);
  EXPECT_LT(invalid, 380);
}

}  // namespace
