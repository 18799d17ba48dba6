#pragma once

// The files whose saved copies BibTeX and biber judge: every file of the
// shared corpus, and small files that show faults once made. Each is a test
// of its own, so that they run side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/encoding.h"
#include "spawn_program.h"
#include "temp_folder.h"

struct JudgedFile {
  std::string name;      // the test's name
  std::filesystem::path path;  // a corpus file; empty for a file given by its bytes
  std::string bytes;     // the file when there is no path
  std::string codePage;  // the code page the file is in; empty: the one the editor reads it in

  std::string Bytes() const { return path.empty() ? bytes : ReadBytes(path); }
};

inline void PrintTo(const JudgedFile& file, std::ostream* os) { *os << file.name; }

inline std::vector<JudgedFile> CorpusFiles() {
  std::vector<JudgedFile> files;
  const std::filesystem::path corpus = std::filesystem::path(LITMARK_SHARED_DIR) / "corpus";
  std::error_code error;
  if (!std::filesystem::is_directory(corpus, error)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus, error)) {
    if (entry.path().extension() != ".bib") continue;
    std::string name;
    for (const char c : entry.path().stem().string())
      name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    files.push_back({name, entry.path(), {}, {}});
  }
  std::sort(files.begin(), files.end(),
            [](const JudgedFile& a, const JudgedFile& b) { return a.name < b.name; });
  return files;
}

/// A file in a code page from its UTF-8 text, with the byte order mark of
/// UTF-16.
inline std::string InCodePage(std::string_view utf8, const char* codePage) {
  const text::Encoding encoding = *text::Encoding::Named(codePage);
  return std::string(encoding.ByteOrderMark()) + text::Encode(utf8, encoding).value();
}

inline std::vector<JudgedFile> SmallFiles() {
  constexpr std::string_view kUtf16Text =
      "@article{k, author = {\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2, I. and "
      "M{\\\"u}ller, Hans},\r\n"
      "  title = {Caf\xC3\xA9 \xE2\x80\x94 \xE4\xB8\xAD\xE6\x96\x87}, journal = {J}, year = 2020}\r\n";
  return {
      // TeX swallows the blanks after a control word: one word each.
      {"BlanksAfterControlWords",
       {},
       "@book{zpo, author = {Coupette, Corinna}, title = {Zivilproze\\ss ordnung}, year = {2019}}\n"
       "@book{enc, title = {The Encyclop\\ae dia of Philosophy}, author = {Edwards, Paul}, year = "
       "1967}\n"
       "@article{einfluss, author = {M\\\"uller, Hans and Bj\\o rn, Lars and {\\AA} str{\\\"o}m, "
       "Eva},\n"
       "  title = {Einflu\\ss\\ der Zeit}, journal = {Zeitschrift f\\\"ur {\\O}konomie}, year = "
       "2001}\n",
       {}},
      // A Windows-1251 file of Latin text with a few Cyrillic names.
      {"FewCyrillicNamesInWindows1251",
       {},
       InCodePage("% Papers read in 2001\n"
                  "@book{nar, author = {Lastouski, V.}, title = {Нарысы}, year = {1910},\n"
                  "  publisher = {Wilno}}\n"
                  "@article{iv, author = {Иванов, I. and Smith, John}, title = {On Lattices},\n"
                  "  journal = {Journal of Algebra}, year = 1999, pages = {1--10}}\n"
                  "@article{pe, author = {Петров, P. and Jones, Mary}, title = {On Groups},\n"
                  "  journal = {Journal of Algebra}, year = 2001}\n",
                  "windows-1251"),
       "windows-1251"},
      // A Windows-1252 file with a few accented words.
      {"FewAccentedWordsInWindows1252",
       {},
       InCodePage("@book{gr, author = {Müller, Hans}, title = {Die Größe der Städte},\n"
                  "  publisher = {Springer}, address = {Berlin}, year = {1988}}\n",
                  "windows-1252"),
       "windows-1252"},
      // Text the reader skips inside an entry stays inside it: biber reads
      // the entry on, BibTeX stops where it stopped.
      {"CommentedFieldLineInsideAnEntry",
       {},
       "@book{c, author = {Coupette, Corinna}, title = {Netzwerkforschung},\n"
       "%shorttitle = {Netz},\n"
       "publisher = {Mohr Siebeck}, year = {2019}}\n",
       {}},
      {"CommentedFieldLineRightAfterTheKey",
       {},
       "@article{silva1988,\n"
       "% keywords = {networks},\n"
       "author = {Silva, Ana}, title = {Redes}, journal = {Revista}, year = {1988}}\n"
       "@misc{after, title = {After}, year = {2000}}\n",
       {}},
      // BibTeX takes the first value of a field named twice, biber the last.
      {"FieldNamedTwice",
       {},
       "@book{dante, title = {Festschrift}, author = {Knappen, J\\\"org},\n"
       "  publisher = {DANTE}, publisher = {Heidelberg and Berlin}, year = {2003}}\n",
       {}},
      // An entry commented out stays a comment.
      {"CommentedOutEntry",
       {},
       "%@Article{,\n%  author = {},\n%}\n@misc{a, title = {T}, year = {2001}}\n",
       {}},
      // Trailing blanks of a value are kept as read.
      {"ValueEndingInWhiteSpace",
       {},
       "@article{u, author = {Roe, Ann}, title = {Stones},\n"
       "  journal = \"World journal of urology\t  \", year = {2010}}\n",
       {}},
      // UTF-16 files, as some Windows programs write them.
      {"Utf16LittleEndianWithMark", {}, InCodePage(kUtf16Text, "UTF-16LE"), "UTF-16LE"},
      {"Utf16BigEndianWithMark", {}, InCodePage(kUtf16Text, "UTF-16BE"), "UTF-16BE"},
  };
}

/// The file litmark-cli normalize makes of bytes, in folder; the original
/// is there too, as original.bib.
inline std::string NormalizedCopy(const TempFolder& folder, std::string_view bytes) {
  WriteBytes(folder / "original.bib", bytes);
  EXPECT_EQ(SpawnProgram({LITMARK_CLI_PATH, "normalize", folder / "original.bib", "-o",
                          folder / "normalized.bib", "--messages", folder / "messages.jsonl"},
                         folder / "cli.out", folder / "cli.err"),
            0)
      << ReadBytes(folder / "cli.err");
  return ReadBytes(folder / "normalized.bib");
}
