/*
 * Checks how a one-letter kind sets the case of a field's label, and how that letter is picked by
 * position from a string of kinds.
 */
#include "bibtex/field_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldLabel, FollowsTheKindLetter) {
  const struct {
    const char* name;
    char kind;
    const char* label;
  } cases[] = {
      {"author", 'R', "AUTHOR"},    {"author", 'r', "AUTHOR"},  {"month", 'O', "Month"},
      {"month", 'o', "Month"},      {"abstract", 'I', "abstract"}, {"key", 'F', "key"},
      {"isbn", '\0', "isbn"},       {"Howpublished", 'X', "howpublished"},
      {"größe", 'R', "GRÖSSE"},     {"éditeur", 'O', "Éditeur"}, {"", 'O', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldLabel(c.name, c.kind), c.label) << c.name << " " << c.kind;
}

TEST(FieldKind, IsTheLetterOfTheSamePositionCountedInCharacters) {
  EXPECT_EQ(FieldKind("RRO", 0), 'R');
  EXPECT_EQ(FieldKind("RRO", 2), 'O');
  EXPECT_EQ(FieldKind("RRO", 3), '\0');
  EXPECT_EQ(FieldKind("RRO", -1), '\0');
  // The é takes two bytes in UTF-8, so byte 2 would fall inside it; character 2 is the O.
  EXPECT_EQ(FieldKind("RéO", 2), 'O');
}

}  // namespace
