// Damaged versions of the real-world files of the shared corpus, read with
// every question answered Yes and written again: no letter or digit of the
// file may be lost on the way, none may be written twice, and a second save
// must write the same bytes as the first.
//
// LITMARK_MUTATIONS sets the number of damaged versions of each file
// (default 100); scripts/mutate-corpus.sh runs many more, and keeps a version
// that fails in the folder LITMARK_MUTATION_DUMP names.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/tex_accents.h"
#include "model/encoding.h"
#include "read_and_write.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int MutationsPerFile() {
  const char* value = std::getenv("LITMARK_MUTATIONS");
  const int n = value ? std::atoi(value) : 0;
  return n > 0 ? n : 100;
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

using Counts = std::array<long, 128>;

void Count(std::string_view text, Counts& counts, long sign = 1) {
  for (const char c : text)
    if (IsAlnum(c)) counts[static_cast<unsigned char>(Lower(c))] += sign;
}

/// A few random edits of the kinds that break BibTeX: characters of its
/// syntax put in or taken out, pieces moved or doubled.
std::string Mutate(std::string text, std::mt19937& random) {
  static constexpr std::string_view kSyntax = "{}()\"@,=#% \n\\";
  const int edits = std::uniform_int_distribution<int>(1, 6)(random);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    std::uniform_int_distribution<std::size_t> place(0, text.size() - 1);
    const std::size_t at = place(random);
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
      case 0:  // a syntax character more
        text.insert(at, 1, kSyntax[std::uniform_int_distribution<std::size_t>(0, kSyntax.size() - 1)(random)]);
        break;
      case 1:  // a character less, preferably one of the syntax
        for (std::size_t i = at; i < std::min(text.size(), at + 200); ++i) {
          if (kSyntax.find(text[i]) != std::string_view::npos) {
            text.erase(i, 1);
            break;
          }
        }
        break;
      case 2: {  // a piece doubled
        const std::size_t length = std::min<std::size_t>(text.size() - at, 1 + random() % 80);
        text.insert(at, text.substr(at, length));
        break;
      }
      case 3: {  // a piece moved elsewhere
        const std::size_t length = std::min<std::size_t>(text.size() - at, 1 + random() % 80);
        const std::string piece = text.substr(at, length);
        text.erase(at, length);
        text.insert(text.empty() ? 0 : place(random) % (text.size() + 1), piece);
        break;
      }
      default:  // a letter or digit in the middle of the syntax
        text.insert(at, 1, "aZ7"[random() % 3]);
        break;
    }
  }
  return text;
}

/// The letters and digits a read may drop: the field names (and the values)
/// of fields written without a value, and the earlier value of a field named
/// twice in one entry or named by the reader's warning about it, generously
/// taken as all the text from its earlier name to the later one. Found by a
/// plain scan for "name =", so it allows rather more than the reader drops.
Counts Allowance(std::string_view text, const std::vector<std::string>& messages) {
  std::vector<std::string> reported;
  static constexpr std::string_view kTwice = "Field appears twice: ";
  for (const std::string& m : messages) {
    const std::size_t at = m.find(kTwice);
    if (at == std::string::npos) continue;
    const std::size_t from = at + kTwice.size();
    reported.push_back(m.substr(from, m.find('\n', from) - from));
  }
  struct Seen {
    std::size_t nameStart;
    std::size_t entryStart;
  };
  std::map<std::string, Seen> seen;
  Counts allowed{};
  for (std::size_t eq = text.find('='); eq != std::string_view::npos; eq = text.find('=', eq + 1)) {
    const std::size_t at = text.rfind('@', eq);
    const std::size_t entryStart = at == std::string_view::npos ? 0 : at;
    // The name is the first word after the delimiter before "=", as the
    // reader cuts it.
    std::size_t tokenStart = eq;
    while (tokenStart > 0 &&
           std::string_view("{}(),=\"#%'@").find(text[tokenStart - 1]) == std::string_view::npos)
      --tokenStart;
    const std::size_t nameStart = tokenStart;
    while (tokenStart < eq && IsWhite(text[tokenStart])) ++tokenStart;
    std::size_t nameEnd = tokenStart;
    while (nameEnd < eq && !IsWhite(text[nameEnd])) ++nameEnd;
    std::string name;
    for (std::size_t i = tokenStart; i < nameEnd; ++i) name += Lower(text[i]);
    // The value: a braced group, a quoted part, or up to the next "," or
    // unmatched closing bracket.
    std::size_t end = eq + 1;
    while (end < text.size() && IsWhite(text[end])) ++end;
    if (end < text.size() && text[end] == '"') {
      // A brace inside the quotes may close the entry (braces count first).
      end = std::min({text.find('"', end + 1), text.find('}', end + 1), text.size()});
    } else {
      const bool braced = end < text.size() && text[end] == '{';
      int depth = 0;
      for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '{' || c == '(') ++depth;
        if ((c == '}' || c == ')') && depth-- == 0) break;
        if (braced && depth == 0) break;
        if (c == ',' && depth == 0) break;
      }
    }
    const std::string_view value = text.substr(eq + 1, end - eq - 1);
    bool empty = true;
    for (const char c : value)
      if (IsAlnum(c)) empty = false;
    if (empty) {
      Count(text.substr(nameStart, eq - nameStart), allowed);
      Count(value, allowed);
    }
    const auto earlier = seen.find(name);
    if (earlier != seen.end() && earlier->second.entryStart == entryStart)
      Count(text.substr(earlier->second.nameStart, nameStart - earlier->second.nameStart), allowed);
    seen[name] = Seen{nameStart, entryStart};
  }
  // A name the reader reported may have been read out of a longer token
  // ("url 09, author = ..."): all the text from one appearance of the word
  // to its next one may be the dropped value.
  const std::string lower = [&] {
    std::string l(text);
    for (char& c : l) c = Lower(c);
    return l;
  }();
  for (const std::string& name : reported) {
    std::size_t previous = std::string::npos;
    for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
      const bool word = (at == 0 || !IsAlnum(lower[at - 1])) &&
                        (at + name.size() >= lower.size() || !IsAlnum(lower[at + name.size()]));
      if (!word) continue;
      if (previous != std::string::npos) Count(text.substr(previous, at - previous), allowed);
      previous = at;
    }
  }
  return allowed;
}

/// The letters and digits (case ignored) of input that output lacks beyond
/// the allowance, as text for the failure message; empty when none.
std::string Missing(std::string_view input, std::string_view output, const Counts& allowed) {
  Counts counts{};
  Count(input, counts);
  Count(output, counts, -1);
  std::string missing;
  for (int c = 0; c < 128; ++c)
    if (counts[c] > allowed[c])
      missing += std::string(1, static_cast<char>(c)) + "×" + std::to_string(counts[c] - allowed[c]) + " ";
  return missing;
}

/// The letters and digits the writer adds of its own: the TeX forms of the
/// characters it writes as such, and the type name of each macro line.
Counts Added(std::string_view input, std::string_view output) {
  const std::string decoded = text::DecodeFileBytes(input).text;
  std::string characters;
  for (std::size_t i = 0; i < decoded.size();) {
    std::size_t length = 1;
    while (i + length < decoded.size() &&
           (static_cast<unsigned char>(decoded[i + length]) & 0xC0) == 0x80)
      ++length;
    if (static_cast<unsigned char>(decoded[i]) >= 0x80)
      (characters += decoded.substr(i, length)) += ' ';
    i += length;
  }
  std::string forms;
  ToTeX(characters, forms);
  Counts added{};
  Count(forms, added);
  static constexpr std::string_view kMacroLine = "@STRING{ ";
  for (std::size_t at = output.find(kMacroLine); at != std::string_view::npos;
       at = output.find(kMacroLine, at + 1))
    Count("string", added);
  return added;
}

/// The letters and digits (case ignored) that output holds more often than
/// input beyond what the writer adds, as text for the failure message; empty
/// when none: no text of the file is written twice.
std::string Doubled(std::string_view input, std::string_view output) {
  Counts counts{};
  Count(output, counts);
  Count(input, counts, -1);
  const Counts added = Added(input, output);
  std::string doubled;
  for (int c = 0; c < 128; ++c)
    if (counts[c] > added[c])
      doubled +=
          std::string(1, static_cast<char>(c)) + "×" + std::to_string(counts[c] - added[c]) + " ";
  return doubled;
}

/// Where the damaged version first differs from the original file, with
/// the text around that place.
std::string WhereDamaged(const std::string& original, const std::string& damaged) {
  const auto [io, id] = std::mismatch(original.begin(), original.end(), damaged.begin(), damaged.end());
  const std::size_t at = static_cast<std::size_t>(io - original.begin());
  const std::size_t from = at < 300 ? 0 : at - 300;
  return "first change at byte " + std::to_string(at) + "\n--- original:\n" +
         original.substr(from, 500) + "\n--- damaged:\n" + damaged.substr(from, 500) + "\n";
}

/// With LITMARK_MUTATION_DUMP naming a folder, a version that failed is
/// written there (NAME.bib), with what was saved (NAME.saved.bib) and the
/// messages (NAME.messages.txt).
void KeepForInspection(const std::string& name, const std::string& input, const Written& saved) {
  const char* folder = std::getenv("LITMARK_MUTATION_DUMP");
  if (!folder || !*folder) return;
  const fs::path base = fs::path(folder) / name;
  std::ofstream(base.string() + ".bib", std::ios::binary) << input;
  std::ofstream(base.string() + ".saved.bib", std::ios::binary) << saved.bytes;
  std::ofstream messages(base.string() + ".messages.txt", std::ios::binary);
  for (const std::string& text : saved.messages) messages << text << "\n----\n";
}

TEST(MutatedCorpus, NoLetterOrDigitIsLost) {
  const fs::path corpus = fs::path(LITMARK_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus beside the checkout";
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus))
    if (entry.path().extension() == ".bib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  const int mutations = MutationsPerFile();
  int checked = 0;
  int allowed = 0;
  int abandoned = 0;
  for (const fs::path& file : files) {
    const std::string original = ReadBytes(file);
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(file.filename().string())));
    for (int m = 0; m < mutations; ++m) {
      const std::string input = Mutate(original, random);
      SCOPED_TRACE(file.filename().string() + ", version " + std::to_string(m));
      Written first;
      try {
        first = ReadAndWrite(input, false);
      } catch (const ReadAbandoned&) {
        ++abandoned;  // an overlong name: the file is not opened, so not saved either
        continue;
      }
      ++checked;
      // The allowance takes a while; most versions need none.
      std::string missing = Missing(input, first.bytes, Counts{});
      if (!missing.empty()) {
        ++allowed;
        missing = Missing(input, first.bytes, Allowance(input, first.messages));
      }
      EXPECT_EQ(missing, "") << WhereDamaged(original, input);
      EXPECT_EQ(Doubled(input, first.bytes), "") << WhereDamaged(original, input);
      // The second save, with accents translated as the settings have it
      // by default and without.
      const std::string saved = ReadAndWrite(input).bytes;
      const std::string second = ReadAndWrite(saved).bytes;
      EXPECT_TRUE(second == saved) << "the second save differs, " << WhereDamaged(saved, second);
      const std::string secondUntranslated = ReadAndWrite(first.bytes, false).bytes;
      EXPECT_TRUE(secondUntranslated == first.bytes)
          << "the second save without translation differs, "
          << WhereDamaged(first.bytes, secondUntranslated);
      if (HasFailure()) {
        KeepForInspection(file.stem().string() + "-" + std::to_string(m), input, first);
        return;
      }
    }
  }
  std::cout << checked << " damaged versions read and saved, " << allowed
            << " of them losing only empty or doubled fields; " << abandoned
            << " not opened (a name over the limit)\n";
}

// Small files whose saves lost or doubled text, or changed them again at
// every save, held to the same three rules.
TEST(MutatedCorpus, SmallFilesThatChangedAtEverySaveSettle) {
  const std::string inputs[] = {
      "@article{,b}",
      "@misc{,\n  howpublished\n}",
      "@article{{ c}}",
      "@BOOK{{\n}v}",
      "@article{n\n@article{a}}",
      "@BOOK({,)",
      "@@string{\"}a{",
      "@BOOK((\t)@E())",
      "@article{k x {y, z}}",
      "@string(s = {x}})",
      "@article(k, note = x}y)",
      "@article(k, title = \"a}b\")",
      "@string{{x = \"y\"}}",
      "@article{{k, title={t}}}\n@article{b, title={u}}",
      "@article{k, t={x}, @book{b}}",
      "%@Article{,\n%  author = {},\n%}\n@misc{a, title = {T}}",
      "@book{c, title = {N},\n%shorttitle = {Netz},\npublisher = {Mohr}, year = {2019}}",
      "@book{d, publisher = {DANTE}, publisher = {Heidelberg}, year = 2000, publisher = x}",
      // A stray byte beside the only other character of several bytes.
      "@book{a, title={G\xC3 \xC3\x9F}}",
      // A long value with a character written as a form that ends in a
      // blank ("{\\o }"), which falls where a fold may go.
      std::string("@misc{k, title = {Adjusting for Estimation Errors in Control Charts, by ") +
          "Jan Terje Kval\xC3\xB8y}}",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const Written first = ReadAndWrite(input, false);
    EXPECT_EQ(Missing(input, first.bytes, Counts{}), "") << first.bytes;
    EXPECT_EQ(Doubled(input, first.bytes), "") << first.bytes;
    const std::string saved = ReadAndWrite(input).bytes;
    EXPECT_EQ(ReadAndWrite(saved).bytes, saved);
    EXPECT_EQ(ReadAndWrite(first.bytes, false).bytes, first.bytes);
  }
}

}  // namespace
