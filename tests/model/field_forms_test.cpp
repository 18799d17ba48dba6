/*
 * Checks the functions that judge or rewrite the text of date, year, month, page and identifier
 * fields, each against a table of inputs and expected answers. Tables of yes-or-no answers that
 * run through a function taking one text share a helper, while functions that return a value or
 * report a problem get loops of their own. The tests share no state, so a row can be added to one
 * table without touching the others.
 */
#include "model/field_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct FormCase {
  const char* text;
  bool valid;
};

// The check is passed as a plain function pointer, so a function of the forms namespace can be
// given by name. A failing row does not stop the loop, and the message quotes the text so that a
// trailing blank or an empty input can be seen.
void ExpectEach(const std::vector<FormCase>& cases, bool (*test)(std::string_view), const char* what) {
  for (const FormCase& c : cases) EXPECT_EQ(test(c.text), c.valid) << what << " \"" << c.text << "\"";
}

TEST(FieldForms, EdtfDates) {
  // The calendar rows follow the Gregorian rule: 2024 divides by 4 and has a February 29, 1900
  // divides by 100 but not by 400 and has none. One end of a range may be open, as in "2020/.." or
  // "2020/", but not both. In "2020-05/2020" only the years are compared, and 2020 is not after
  // 2020.
  ExpectEach({{"2024", true},
              {"2024-03", true},
              {"2024-03-15", true},
              {"2020/2022", true},
              {"2020/..", true},
              {"../2020", true},
              {"2020/", true},
              {"2024?", true},
              {"2024-03~", true},
              {"2024-03-15%", true},
              {"-0044-03-15", true},
              {"19XX", true},
              {"2024-21", true},  // spring
              {"2024-03-15T10:30:00Z", true},
              {"2024-03-15T10:30:00+01:00", true},
              {"2020-05/2020", true},  // compared only as far as both ends go
              {"2024-02-29", true},
              {"2023-02-29", false},  // not a leap year
              {"1900-02-29", false},
              {"2024-13", false},
              {"2024-00", false},
              {"2024-04-31", false},
              {"2024-3-15", false},
              {"24", false},
              {"2022/2020", false},  // the start after the end
              {"../..", false},
              {"/", false},
              {"2024-21-01", false},  // a season has no day
              {"2024T10:00:00", false},
              {"March 2024", false},
              {"2024-03-15 ", false},
              {"", false}},
             forms::IsEdtfDate, "date");
}

TEST(FieldForms, YearsAndMonths) {
  // A year is a bare number here: "198?" fails although a date may carry the same mark. Three
  // digits pass and five do not, and a minus sign may stand in front.
  ExpectEach({{"1986", true},
              {"986", true},
              {"-44", true},
              {"198?", false},
              {"1994 (to appear)", false},
              {"1979, 1980", false},
              {"19860", false},
              {"", false}},
             forms::IsYear, "year");
  // No value means that the text names no month, which covers numbers outside 1 to 12 and "ja",
  // too short to tell January from anything else. Blanks around the name, letter case and a
  // closing full stop do not matter.
  const std::vector<std::pair<const char*, std::optional<int>>> months = {
      {"jan", 1},          {"January", 1},
      {"Sept.", 9},        {"sep", 9},
      {"12", 12},          {"3", 3},
      {" may ", 5},        {"13", std::nullopt},
      {"0", std::nullopt}, {"summer", std::nullopt},
      {"ja", std::nullopt}};
  for (const auto& [text, number] : months) EXPECT_EQ(forms::MonthNumber(text), number) << text;
  EXPECT_EQ(forms::MonthMacro(3), "mar");
  // An out-of-range number gives an empty text instead of a failure, so a caller has to check for
  // it before writing a month.
  EXPECT_EQ(forms::MonthMacro(13), "");
}

TEST(FieldForms, Pages) {
  // Pages may be arabic or roman, carry a letter in front, or come as a list of single pages and
  // ranges. A range needs both ends, so "12--" fails, and so do words around the numbers.
  ExpectEach({{"12", true},
              {"12--14", true},
              {"12-14", true},
              {"12\u201314", true},
              {"73+", true},
              {"xi + 346", true},
              {"iv--xii", true},
              {"S12--S14", true},
              {"e1234", true},
              {"1--4, 7, 9--10", true},
              {"12:3--12:9", true},
              {"187 (or xxix + 294)??", false},
              {"pp. 12-14", false},
              {"see text", false},
              {"12--", false},
              {"", false}},
             forms::IsPages, "pages");
  // No value means there is nothing to rewrite, not that the text is wrong: it is returned for
  // "12--14", already in the right form, for the single page "12", and for "see text", which is
  // not a page range at all.
  const std::vector<std::pair<const char*, std::optional<std::string>>> dashes = {
      {"12-14", "12--14"},      {"12\u201314", "12--14"}, {"1-4, 7-9", "1--4, 7--9"}, {"12---14", "12--14"},
      {"12--14", std::nullopt}, {"12", std::nullopt},     {"see text", std::nullopt}};
  for (const auto& [text, fixed] : dashes) EXPECT_EQ(forms::PagesWithDoubleDash(text), fixed) << text;
}

TEST(FieldForms, Identifiers) {
  // The prefix has to begin with "10." and go on in digits, with further dotted parts allowed, and
  // something must follow the slash. A link that contains a DOI is not itself a DOI.
  ExpectEach({{"10.1000/xyz123", true},
              {"10.1007/978-3-540-74958-5_5", true},
              {"10.1000.10/a", true},
              {"https://doi.org/10.1000/xyz", false},
              {"10.1000/", false},
              {"11.1000/x", false},
              {"10.abc/x", false},
              {"10.1000/a b", false}},
             forms::IsDoi, "doi");
  EXPECT_EQ(forms::DoiOfLink("https://doi.org/10.1000/xyz"), "10.1000/xyz");
  EXPECT_EQ(forms::DoiOfLink("http://dx.doi.org/10.1000/xyz"), "10.1000/xyz");
  EXPECT_EQ(forms::DoiOfLink("DOI:10.1000/xyz"), "10.1000/xyz");
  EXPECT_EQ(forms::DoiOfLink("https://example.org/10.1000/xyz"), std::nullopt);
  // A bare DOI gives no value because there is no link or "DOI:" label to strip, so no value does
  // not mean that the text lacks a DOI.
  EXPECT_EQ(forms::DoiOfLink("10.1000/xyz"), std::nullopt);

  // The last character is a check digit. For 0-201-13448-9 the digits weighted 10 down to 1 add up
  // to 99, a multiple of 11; ending in 8 they give 98 and fail. Thirteen digits are weighted 1 and
  // 3 in turn and must reach a multiple of 10: 978-3-16-148410-0 gives 100, while
  // 978-0-201-13448-8 gives 95.
  const std::vector<std::pair<const char*, bool>> isbns = {{"0-201-13448-9", true},
                                                           {"0-8044-2957-X", true},
                                                           {"0-306-40615-2", true},
                                                           {"978-0-201-13448-8", false},
                                                           {"978-3-16-148410-0", true},
                                                           {"ISBN 0-201-13448-9 (pbk.)", true},
                                                           {"0-201-13448-9, 978-3-16-148410-0", true},
                                                           {"0-201-13448-8", false},
                                                           {"978-3-16-148410-1", false},
                                                           {"977-0-00-000000-?", false},
                                                           {"??", false},
                                                           {"0-201-1344", false}};
  // The function reports what is wrong, so its result is negated: no problem means a valid number.
  for (const auto& [text, valid] : isbns) EXPECT_EQ(!forms::IsbnProblem(text), valid) << text;

  // Weighted 8 down to 1, the digits of 0378-5955 add up to 165, which is 15 times 11; ending in 6
  // they give 166. An X as the last character counts as 10.
  const std::vector<std::pair<const char*, bool>> issns = {
      {"0378-5955", true},  {"2434-561X", true}, {"0317-8471", true},
      {"0378-5956", false}, {"1234", false},     {"0378-5955, 2434-561X", true}};
  for (const auto& [text, valid] : issns) EXPECT_EQ(!forms::IssnProblem(text), valid) << text;

  // A scheme is required, but not two slashes for every scheme: the mailto address passes, while
  // "https:/example.org" with its single slash does not.
  ExpectEach({{"https://ctan.org/pkg/biblatex", true},
              {"http://example.org", true},
              {"ftp://ftp.tug.org/tex", true},
              {"mailto:someone@example.org", true},
              {"www.example.org", false},
              {"/pkg/biblatex", false},
              {"https:/example.org", false},
              {"https://exa mple.org", false},
              {"example", false},
              {"", false}},
             forms::IsAbsoluteUrl, "url");
}

}  // namespace
