/*
 * Checks how the text of a citation command is made from a template, either a default or one from
 * the settings, by filling its %s places in order. The fixture keeps its settings in memory and
 * calls CitationText with fixed keys and a fixed bibliography name, so its tests vary the
 * templates, the kind, the remark and the TCI switch. Places without an argument come out empty,
 * and surplus arguments are dropped.
 */
#include "latex/citation.h"

#include <gtest/gtest.h>

#include <string>

#include "app/settings_file.h"
#include "latex/citation_template.h"

namespace {

// "%%" is used up as a pair and gives one percent sign, so in "%%s" the s that is left is plain
// text and takes no argument.
TEST(FillTemplate, TakesArgumentsInOrderAndCopiesEverythingElse) {
  const struct {
    const char* templ;
    std::initializer_list<std::string_view> arguments;
    const char* filled;
  } cases[] = {
      {"\\cite%s{%s}", {"", "a,b"}, "\\cite{a,b}"},
      {"\\cite%s{%s}", {"[p.~7]", "a"}, "\\cite[p.~7]{a}"},
      {"100%% sure: %s", {"yes"}, "100% sure: yes"},
      {"%%s stays", {"x"}, "%s stays"},
      // Only %s and %% mean something; other conversions are plain text.
      {"%d %n %x%", {"x"}, "%d %n %x%"},
      // Arguments are never read as templates.
      {"{%s}", {"%s%n%%"}, "{%s%n%%}"},
      {"%s|%s|%s", {"one", "two"}, "one|two|"},
      {"%s", {}, ""},
      {"no arguments", {"unused"}, "no arguments"},
      {"", {"a"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillTemplate(c.templ, c.arguments), c.filled) << c.templ;
}

class CitationTextTest : public testing::Test {
 protected:
  // Remark, keys and bibliography name are passed whatever the kind, which also shows what a kind
  // ignores.
  std::string Text(CitationKind kind, std::string remark = {}, bool tci = false) {
    return CitationText(m_settings, {kind, std::move(remark), "Smith99,Jones01", "refs"}, tci);
  }

  CSettingsFile m_settings = CSettingsFile::InMemory();
};

TEST_F(CitationTextTest, DefaultTemplates) {
  EXPECT_EQ(Text(CitationKind::Cite), "\\cite{Smith99,Jones01}");
  EXPECT_EQ(Text(CitationKind::Cite, "[p.~7]"), "\\cite[p.~7]{Smith99,Jones01}");
  EXPECT_EQ(Text(CitationKind::Nocite, "ignored"), "\\nocite{Smith99,Jones01}");
  EXPECT_EQ(Text(CitationKind::Bibliography, "ignored"),
            "\\bibliographystyle{abbrv}\n\\bibliography{refs}");
  // Without settings both template sets give the same text.
  for (CitationKind kind : {CitationKind::Cite, CitationKind::Nocite, CitationKind::Bibliography})
    EXPECT_EQ(Text(kind, "r", true), Text(kind, "r", false));
}

TEST_F(CitationTextTest, TemplatesAndStyleFromTheSettings) {
  m_settings = CSettingsFile::InMemory(
      "[Clipboard]\nCite=\\citep%s{%s}\nNocite=\\nocite{%s} %% all\n"
      "Bibliography=\\bibliographystyle{%s}\\bibliography{%s}\n"
      "TCI Cite=\\tcite%s{%s}\nTCI Nocite=\\tnocite{%s}\nTCI Bibliography=%s:%s\n"
      "[Files]\nDefault Style=plain\n");
  EXPECT_EQ(Text(CitationKind::Cite, "[see]"), "\\citep[see]{Smith99,Jones01}");
  EXPECT_EQ(Text(CitationKind::Nocite), "\\nocite{Smith99,Jones01} % all");
  EXPECT_EQ(Text(CitationKind::Bibliography), "\\bibliographystyle{plain}\\bibliography{refs}");
  // The TCI set only when asked for.
  EXPECT_EQ(Text(CitationKind::Cite, "[see]", true), "\\tcite[see]{Smith99,Jones01}");
  EXPECT_EQ(Text(CitationKind::Nocite, "", true), "\\tnocite{Smith99,Jones01}");
  EXPECT_EQ(Text(CitationKind::Bibliography, "", true), "plain:refs");
}

// Cite supplies remark and keys, Nocite the keys, Bibliography style and name. A place beyond
// these must come out empty and never read past the arguments.
TEST_F(CitationTextTest, TemplateAskingForMoreThanItsCommandSupplies) {
  m_settings = CSettingsFile::InMemory(
      "[Clipboard]\nCite=%s/%s/%s\nNocite=\\nocite{%s}{%s}{%s}\nBibliography=%s %s %s!\n");
  EXPECT_EQ(Text(CitationKind::Cite, "r"), "r/Smith99,Jones01/");
  EXPECT_EQ(Text(CitationKind::Nocite), "\\nocite{Smith99,Jones01}{}{}");
  EXPECT_EQ(Text(CitationKind::Bibliography), "abbrv refs !");
}

// The command is still written, with empty braces, when there is no name to put in.
TEST_F(CitationTextTest, UntitledDocumentNamesAnEmptyBibliography) {
  EXPECT_EQ(CitationText(m_settings, {CitationKind::Bibliography, "", "a", ""}, false),
            "\\bibliographystyle{abbrv}\n\\bibliography{}");
}

// An empty key must not leave a comma behind: "a", "" and "c" give "a,c", not "a,,c".
TEST(JoinKeys, CommasWithoutBlanksAndNoEmptyKeys) {
  EXPECT_EQ(JoinKeys({}), "");
  EXPECT_EQ(JoinKeys({"a"}), "a");
  EXPECT_EQ(JoinKeys({"a", "", "c"}), "a,c");
  EXPECT_EQ(JoinKeys({"", ""}), "");
}

}  // namespace
