// Check Database on small files read as the editor reads them, each
// record showing one kind of finding or none.

#include "model/database_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/biblatex_definitions.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"

namespace {

// Reads a small file in a given mode and turns the findings into lines of text, so that a test can
// compare the complete list at once. An unexpected finding then fails a test just as a missing one
// does.
class DatabaseCheck : public testing::Test {
 protected:
  // The order is fixed: the definitions for the mode, then the link to them, then the records that
  // rely on them. The final StoreRecord puts the working copy back into the list, so that the
  // check sees finished records. The mode is kept because CheckDatabase has to be given the same
  // one.
  void Read(std::string_view file, DatabaseMode mode) {
    m_mode = mode;
    ReadFile(m_types, mode == DatabaseMode::kBiblatex ? kBiblatexDefinitions : kDefaultDefinitions);
    m_records.m_pTypes = &m_types;
    ReadFile(m_records, file);
    m_records.StoreRecord();
  }

  /// Each finding as "key|field|problem", with " => fix" when it has one.
  std::vector<std::string> Findings() {
    std::vector<std::string> lines;
    for (const Finding& f : CheckDatabase(m_records, m_mode)) {
      std::string line = f.key + "|" + f.field + "|" + f.problem;
      // A fix that is an empty string still adds the arrow, which is how "The field is empty. => "
      // differs from a finding that offers no fix.
      if (f.fix) line += " => " + *f.fix;
      lines.push_back(line);
    }
    return lines;
  }

  // Declared before m_records, which points to it, so that it is destroyed after it.
  CBibDatabase m_types;
  CBibDatabase m_records;
  DatabaseMode m_mode = DatabaseMode::kBibTeX;
};

using Lines = std::vector<std::string>;

// The findings are expected in record order, with those on macros last. Records missing from the
// list matter as much: editorbook passes because an editor can stand in for the author, pagesonly
// because pages can stand in for a chapter, and macromonth and twomonths because months joined
// from macros are accepted.
TEST_F(DatabaseCheck, ClassicRecordsWithOneFaultEach) {
  Read(R"(@string{used = "U"}
@string{unused = "N"}
@article{fine, author={A. Aamport}, title={The {GNU} System}, journal=used, year=1986, month=jul,
  pages={73--80}, doi={10.1000/xyz}, isbn={0-306-40615-2}, issn={0378-5955}, url={https://x.org}}
@article{nojournal, author={A}, title={T}, year=1986}
@book{editorbook, editor={E}, title={T}, publisher={P}, year=1986}
@book{nobody, title={T}, publisher={P}, year=1986}
@inbook{pagesonly, author={A}, title={T}, pages={1--9}, publisher={P}, year=1986}
@misc{badyear, year={1994 (to appear)}}
@misc{badmonth, month={summer}}
@misc{macromonth, month=jun # "-" # aug}
@misc{twomonths, month=feb # "\slash " # mar}
@misc{badpages, pages={see text}}
@misc{hyphen, pages={12-14}}
@misc{doilink, doi={https://doi.org/10.1000/xyz}}
@misc{baddoi, doi={11.1000/xyz}}
@misc{badisbn, isbn={0-306-40615-3}}
@misc{badissn, issn={0378-5956}}
@misc{relative, url={www.example.org}}
@misc{orphan, crossref={nowhere}}
@misc{twice, note={1}}
@misc{Twice, note={2}}
@misc{o'brien, note={x}}
@misc{müller, note={x}}
@misc{empty, note={}}
@misc{caps, title={Using DNA and {RNA} in $\mathrm{ABC}$ \TeX{} I}}
@misc{undefined, howpublished=nosuchmacro # " x"}
@string{inkept = "K"}
@unknowntype{k, journal=inkept}
)",
       DatabaseMode::kBibTeX);
  // Long findings are split over two literals.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  EXPECT_EQ(
      Findings(),
      (Lines{
          "nojournal|journal|The required field journal is missing.",
          "nobody|author|The required field author or editor is missing.",
          "badyear|year|The year \"1994 (to appear)\" is not a year.",
          "badmonth|month|The month \"summer\" is not a month.",
          "badpages|pages|The pages \"see text\" are not a page number or range.",
          "hyphen|pages|The page range \"12-14\" is not written with \"--\". => 12--14",
          "doilink|doi|The DOI is given as a link; the field takes the DOI alone. => 10.1000/xyz",
          "baddoi|doi|The DOI \"11.1000/xyz\" does not have the form 10.NNNN/suffix.",
          "badisbn|isbn|The ISBN is wrong: ISBN-10 0306406153 has a wrong check digit or a "
          "character that is no digit.",
          "badissn|issn|The ISSN is wrong: ISSN 03785956 has a wrong check digit.",
          "relative|url|The URL \"www.example.org\" is not absolute (it lacks a scheme such as "
          "https://). => https://www.example.org",
          "orphan|crossref|The crossref nowhere names no record.",
          // BibTeX takes keys that differ only in case for one.
          "twice||The key twice is also used by record 19.",
          "Twice||The key Twice is also used by record 18.",
          "o'brien||The key holds \"'\", which BibTeX or \\cite cannot take. => obrien",
          "müller||The key holds characters outside ASCII, which classic BibTeX and pdfLaTeX do "
          "not "
          "handle reliably. "
          "=> muller",
          "empty|note|The field is empty. => ",
          "caps|title|The title has words in capitals that a style may set in lower case: DNA; "
          "braces keep acronyms as they are. => Using {DNA} and {RNA} in $\\mathrm{ABC}$ \\TeX{} I",
          "undefined|howpublished|The macro nosuchmacro is used but not defined.",
          "@string|unused|Macro unused is defined but never used.",
      }));
  // NOLINTEND(bugprone-suspicious-missing-comma)
}

// A parent's field fills in for a child that lacks it, but a field that is present and empty
// blocks it. Such an empty field therefore has a purpose and must not be reported, or its fix
// would let the parent's value through.
TEST_F(DatabaseCheck, CrossrefParentsLendTheirFieldsAndEmptyFieldsHideThem) {
  // The child writes PARENT while the record is called parent, and no finding is expected: in
  // BibTeX mode a crossref is matched without regard to case. The biblatex test below expects the
  // opposite.
  Read(R"(@inproceedings{child, crossref={PARENT}, author={A}, title={T}, organization={}, key={}}
@proceedings{parent, title={P}, booktitle={P}, year=1983, organization={O}, key={K}}
@inproceedings{lonely, crossref={parent}, author={A}, title={T}, note={}}
@incollection{part, crossref={whole}, author={A}, title={T}}
@book{whole, editor={E}, title={W}, publisher={P}, year=1990}
)",
       DatabaseMode::kBibTeX);
  // The parent gives booktitle and year; the empty organization and key
  // keep the parent's out, as meant. The empty note hides nothing. A
  // crossref child is cited "in" its parent, so part needs no booktitle
  // or publisher of its own.
  EXPECT_EQ(Findings(), (Lines{"lonely|note|The field is empty. => "}));
}

// Runs the checks under the biblatex definitions, where a date or a year will do, and the classic
// names journal and school are accepted for journaltitle and institution.
TEST_F(DatabaseCheck, BiblatexRulesAndDates) {
  // Dates are checked against the calendar: 2023-02-29 fails because 2023 is no leap year, and
  // 2024-13-01 because there is no month 13, while the open range 2020/.. and the uncertain 2024?
  // pass. The last record's WHOLE differs from whole, record 11, in case alone, so the finding
  // names that record and offers its spelling as the fix.
  Read(R"(@online{site, author={A}, title={Site}, url={https://x.org}, date={2024-03-15}}
@online{nolink, editor={E}, title={Site}, date={2024}}
@misc{either, editor={E}, title={T}, year=2020}
@book{nodate, author={A}, title={DNA in {CTAN}}}
@book{baddate, author={A}, title={T}, date={2023-02-29}}
@book{range, author={A}, title={T}, date={2020/..}, urldate={2024-13-01}}
@article{classicnames, author={A}, title={T}, journal={J}, date={2024?}}
@thesis{t, author={A}, title={T}, type={phdthesis}, school={S}, date={2024}}
@article{month, author={A}, title={T}, journaltitle={J}, date={2024}, month={March}}
@inbook{child, crossref={whole}, author={A}, title={T}}
@book{whole, author={W}, title={Whole}, date={1999}}
@misc{Case, crossref={WHOLE}, title={T}, date={1999}, editor={E}}
)",
       DatabaseMode::kBiblatex);
  // biblatex's styles keep a title's capitals: no finding for nodate's.
  EXPECT_EQ(Findings(),
            (Lines{
                "nolink|doi|The required field doi, eprint or url is missing.",
                "nodate|date|The required field date or year is missing.",
                "baddate|date|The date \"2023-02-29\" is not a date (such as 2024, 2024-03-15, "
                "2020/2022).",
                "range|urldate|The date \"2024-13-01\" is not a date (such as 2024, 2024-03-15, "
                "2020/2022).",
                "month|month|biber reads a month only as a number: \"March\". => 3",
                "Case|crossref|The crossref WHOLE names no record; record 11 has the key whole, in other "
                "letter case. => whole",
            }));
}

// Takes the findings once and applies them in a row, so a fix must not upset those still waiting:
// record b has two, one for its doi and one for its empty note. The third record's fix concerns
// the key, not a field.
TEST_F(DatabaseCheck, ApplyingAFixChangesThatFieldOnly) {
  Read("@misc{a, pages={12-14}, note={n}}\n@misc{b, doi={doi:10.1000/x}, note={}}\n@misc{c~d, note={x}}\n",
       DatabaseMode::kBibTeX);
  // Makes record a the current one, so that the first fix touches a record that also has a working
  // copy.
  m_records.GoFirst(true);
  const std::vector<Finding> findings = CheckDatabase(m_records, m_mode);
  // An assertion that ends the test, because findings[0] is used further down.
  ASSERT_EQ(findings.size(), 4u);
  for (const Finding& finding : findings) EXPECT_TRUE(ApplyFix(m_records, finding)) << finding.problem;
  EXPECT_TRUE(CheckDatabase(m_records, m_mode).empty());
  const CBibRecord& a = *m_records.RecordAt(0);
  // Findings come in record order, so the first one belongs to a and its slot is that of pages.
  // The literal slot 2 below is the note of a misc record.
  const int pages = findings[0].slot;
  EXPECT_EQ(m_records.m_work.FieldRef(pages), "12--14") << "the current record's working copy follows";
  EXPECT_EQ(a.FieldRef(pages), "12--14");
  EXPECT_EQ(a.FieldRef(2), "n");
  EXPECT_FALSE(m_records.RecordAt(1)->IsPresentEmpty(2)) << "the empty note is gone";
  EXPECT_EQ(m_records.RecordAt(2)->m_strKey, "cd");
  // m_nRecord counts from 1 while RecordAt counts from 0, so this is still record a, although the
  // fixes also went through the two others.
  EXPECT_EQ(m_records.m_nRecord, 1) << "the cursor stays";
  // A finding whose field changed since is not applied.
  EXPECT_FALSE(ApplyFix(m_records, findings[0]));
}

// Compares the check with a real file for which BibTeX's own warnings are known, so it guards
// against false alarms on ordinary records as well as against missed fields.
TEST_F(DatabaseCheck, XamplGivesWhatBibTeXWarnsAbout) {
  // Opened as binary so that the reader gets the bytes unchanged, line ends included. The path is
  // joined from two adjacent literals, so LITMARK_SHARED_DIR must be defined as a quoted string.
  std::ifstream file(LITMARK_SHARED_DIR "/corpus/texlive-base__bibtex-xampl.bib", std::ios::binary);
  // The corpus is not part of every checkout, so its absence skips the test instead of failing it.
  if (!file) GTEST_SKIP() << "the shared corpus is not there";
  std::stringstream bytes;
  bytes << file.rdbuf();
  Read(bytes.str(), DatabaseMode::kBibTeX);
  // BibTeX with plain.bst: "empty author in whole-journal", "empty title in
  // whole-journal", and nothing else.
  EXPECT_EQ(Findings(), (Lines{"whole-journal|author|The required field author is missing.",
                               "whole-journal|title|The required field title is missing."}));
}

}  // namespace
