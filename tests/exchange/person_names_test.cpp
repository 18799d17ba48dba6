/*
 * Splits BibTeX name lists into given name, particle, family name and suffix, and converts single
 * names between the comma form of tagged files and the BibTeX form. Both tests walk a table of
 * cases. The second passes each converted name through SplitNames before writing it back, so a
 * change in the splitting rules can show up in both.
 */
#include "exchange/person_names.h"

#include <gtest/gtest.h>

namespace {

using exchange::PersonName;

// The bars keep empty parts visible: "John||Smith|Jr." has no particle.
std::string Parts(const PersonName& n) {
  return n.given + "|" + n.particle + "|" + n.family + "|" + n.suffix;
}

// The word "and" separates names in either case, but not inside braces, so {Barnes and Noble}
// stays one family name. A lower-case word such as "van" starts the particle, and ~ divides words
// as a space does.
TEST(PersonNames, SplitsAsBibTeXDoes) {
  const struct {
    const char* list;
    std::vector<std::string> parts;  // given|particle|family|suffix
  } cases[] = {
      {"Ludwig van Beethoven", {"Ludwig|van|Beethoven|"}},
      {"van Beethoven, Ludwig", {"Ludwig|van|Beethoven|"}},
      {"Smith, Jr., John", {"John||Smith|Jr."}},
      {"Jean de la Fontaine and Knuth, Donald E.", {"Jean|de la|Fontaine|", "Donald E.||Knuth|"}},
      {"{World Health Organization}", {"||{World Health Organization}|"}},
      {"{Barnes and Noble} and Plato", {"||{Barnes and Noble}|", "||Plato|"}},
      {"Garc{\\'i}a M{\\'a}rquez, Gabriel", {"Gabriel||Garc{\\'i}a M{\\'a}rquez|"}},
      {"{\\'E}mile Zola AND Anne~Lee", {"{\\'E}mile||Zola|", "Anne||Lee|"}},
      {"M\xC3\xBCller, J\xC3\xBCrgen", {"J\xC3\xBCrgen||M\xC3\xBCller|"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const PersonName& name : exchange::SplitNames(c.list)) got.push_back(Parts(name));
    EXPECT_EQ(got, c.parts) << c.list;
  }
}

// The suffix moves from last place to the middle: "Smith, John, Jr." becomes "Smith, Jr., John".
// Several words without a comma are put in braces, or BibTeX would take Organization alone as the
// family name.
TEST(PersonNames, TaggedNamesBecomeBibTeXNamesAndBack) {
  const struct {
    const char* tagged;
    const char* bibtex;
    const char* readable;
  } cases[] = {
      {"Smith, John, Jr.", "Smith, Jr., John", "John Smith, Jr."},
      {"van der Berg, Anna", "van der Berg, Anna", "Anna van der Berg"},
      {"Knuth, Donald E.", "Knuth, Donald E.", "Donald E. Knuth"},
      {"Plato", "Plato", "Plato"},
      {"World Health Organization", "{World Health Organization}", "World Health Organization"},
      {"O'Neil & Sons, Pat", "O'Neil \\& Sons, Pat", "Pat O'Neil & Sons"},
  };
  for (const auto& c : cases) {
    const std::string bibtex = exchange::BibTeXNameFromTagged(c.tagged);
    EXPECT_EQ(bibtex, c.bibtex);
    const std::vector<PersonName> names = exchange::SplitNames(bibtex);
    // Stops here unless the name stayed whole, since names[0] is read next.
    ASSERT_EQ(names.size(), 1u) << bibtex;
    EXPECT_EQ(exchange::TaggedName(names[0]), c.tagged);
    EXPECT_EQ(exchange::ReadableName(names[0]), c.readable);
  }
}

}  // namespace
