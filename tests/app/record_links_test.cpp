// A record's DOI, URL and file field as what is handed to the desktop, and
// Attach File's path in the field.

#include "app/record_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "model/field_values.h"
#include "recording_link_opener.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Kind = RecordingMessages::Kind;

// A field's text and the address expected from it, shared by the DOI and the URL tests. nullopt
// means that no address may be made. The name becomes part of the test's name, so it must be
// unique within its suite and hold only letters, digits or underscores.
struct LinkCase {
  const char* name;
  const char* field;
  std::optional<std::string> url;
};

class DoiUrlCases : public testing::TestWithParam<LinkCase> {};

TEST_P(DoiUrlCases, GivesTheDoiOrgAddressOnce) {
  EXPECT_EQ(links::DoiUrl(GetParam().field), GetParam().url);
}

// The resolver's host and the doi: prefix are recognised in either case, while the suffix keeps
// its own: Xyz stays Xyz. TeX is undone before escaping, so a\_b{C} becomes a_bC. Bytes outside
// ASCII are escaped one at a time, which turns ü into %C3%BC. The number after "10." must be
// digits and the suffix may not be empty. A link to another host is refused even when its path
// looks like a DOI.
INSTANTIATE_TEST_SUITE_P(
    Dois, DoiUrlCases,
    testing::Values(
        LinkCase{"Bare", "10.1000/xyz123", "https://doi.org/10.1000/xyz123"},
        LinkCase{"BlanksAround", "  10.1000/xyz \n", "https://doi.org/10.1000/xyz"},
        LinkCase{"DoiOrgLink", "https://doi.org/10.1000/xyz", "https://doi.org/10.1000/xyz"},
        LinkCase{"DxLinkInCapitals", "HTTP://DX.DOI.ORG/10.1000/Xyz",
                 "https://doi.org/10.1000/Xyz"},
        LinkCase{"LinkWithoutScheme", "doi.org/10.1000/xyz", "https://doi.org/10.1000/xyz"},
        LinkCase{"DoiPrefix", "doi:10.1000/xyz", "https://doi.org/10.1000/xyz"},
        LinkCase{"DoiPrefixWithBlank", "DOI: 10.1000/xyz", "https://doi.org/10.1000/xyz"},
        LinkCase{"TeXEscapes", "10.1000/a\\_b{C}", "https://doi.org/10.1000/a_bC"},
        // A SICI DOI holds characters that would end or break the address.
        LinkCase{
            "SiciCharacters", "10.1002/(SICI)1097-4636(199706)35:4<523::AID-JBM12>3.0.CO;2-#",
            "https://doi.org/10.1002/(SICI)1097-4636(199706)35:4%3C523::AID-JBM12%3E3.0.CO;2-%23"},
        LinkCase{"QuestionMarkAndBlank", "10.1000/a?b c", "https://doi.org/10.1000/a%3Fb%20c"},
        // A bare DOI's "%" is its own character; a link's "%3C" is already an escape.
        LinkCase{"PercentInBareDoi", "10.1000/50%3C", "https://doi.org/10.1000/50%253C"},
        LinkCase{"EscapeInLinkKept", "https://doi.org/10.1000/a%3Cb",
                 "https://doi.org/10.1000/a%3Cb"},
        LinkCase{"NonAscii", "10.1000/m\xC3\xBCller", "https://doi.org/10.1000/m%C3%BCller"},
        LinkCase{"NotADoi", "n/a", std::nullopt}, LinkCase{"NoSuffix", "10.1000/", std::nullopt},
        LinkCase{"RegistrantNotNumeric", "10.abc/x", std::nullopt},
        LinkCase{"PublisherLink", "https://example.org/10.1000/x", std::nullopt},
        LinkCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class WebUrlCases : public testing::TestWithParam<LinkCase> {};

TEST_P(WebUrlCases, GivesAWebAddressOrNothing) {
  EXPECT_EQ(links::WebUrl(GetParam().field), GetParam().url);
}

// Unlike in a DOI, "?" and "#" keep their meaning here. A "%" followed by two hex digits is taken
// as an escape and kept, while a lone one becomes %25. The TeX backslash goes first, so \%20 ends
// as %20. An address without a scheme gets https, but only if it looks like a host: "see the
// publisher" gives nothing. file: and javascript: are refused.
INSTANTIATE_TEST_SUITE_P(
    Urls, WebUrlCases,
    testing::Values(
        LinkCase{"Https", "https://example.org/paper", "https://example.org/paper"},
        LinkCase{"QueryAndFragmentKept", "http://x.org/a?b=1&c=2#s", "http://x.org/a?b=1&c=2#s"},
        LinkCase{"Ftp", "ftp://ftp.x.org/pub/a.ps", "ftp://ftp.x.org/pub/a.ps"},
        LinkCase{"UrlCommand", "\\url{https://x.org/a}", "https://x.org/a"},
        LinkCase{"TeXEscapes", "https://x.org/a\\_b\\%20c\\#d", "https://x.org/a_b%20c#d"},
        LinkCase{"EscapesKept", "https://x.org/a%20b", "https://x.org/a%20b"},
        LinkCase{"LonePercent", "https://x.org/100%", "https://x.org/100%25"},
        LinkCase{"BlankAndQuote", "https://x.org/a b\"c", "https://x.org/a%20b%22c"},
        LinkCase{"NonAscii", "https://x.org/\xC3\xA9t\xC3\xA9", "https://x.org/%C3%A9t%C3%A9"},
        LinkCase{"NoScheme", "www.example.org/a", "https://www.example.org/a"},
        LinkCase{"BareHost", "example.org", "https://example.org"},
        LinkCase{"FileScheme", "file:///home/u/run.sh", std::nullopt},
        LinkCase{"JavascriptScheme", "javascript:alert(1)", std::nullopt},
        LinkCase{"SchemeOnly", "https://", std::nullopt},
        LinkCase{"NotAnAddress", "see the publisher", std::nullopt},
        LinkCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The values of a LinkedFile are, in order, the description, the path, the type and whether the
// entry was written in the description:path:type form.
struct FileFieldCase {
  const char* name;
  const char* field;
  std::vector<links::LinkedFile> files;
};

class FileFieldCases : public testing::TestWithParam<FileFieldCase> {};

TEST_P(FileFieldCases, NamesEachDocument) {
  EXPECT_EQ(links::ParseFileField(GetParam().field), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FileFieldCases,
    testing::Values(
        FileFieldCase{"PlainRelative", "papers/a.pdf", {{"", "papers/a.pdf", "", false}}},
        FileFieldCase{"PlainAbsolute", " /home/u/a.pdf ", {{"", "/home/u/a.pdf", "", false}}},
        FileFieldCase{"Described",
                      "Full Text:papers/a.pdf:PDF",
                      {{"Full Text", "papers/a.pdf", "PDF", true}}},
        FileFieldCase{"NoDescription", ":a.pdf:PDF", {{"", "a.pdf", "PDF", true}}},
        FileFieldCase{"MimeType",
                      "Snapshot:/z/s.html:text/html",
                      {{"Snapshot", "/z/s.html", "text/html", true}}},
        FileFieldCase{"EscapedColonAndBackslash",
                      ":C\\:\\\\Users\\\\me\\\\a.pdf:PDF",
                      {{"", "C:\\Users\\me\\a.pdf", "PDF", true}}},
        FileFieldCase{"UnescapedColonInPath",
                      "Online:http://x.org/a.pdf:URL",
                      {{"Online", "http://x.org/a.pdf", "URL", true}}},
        FileFieldCase{"Several",
                      ":a.pdf:PDF;:b one.djvu:DJVU",
                      {{"", "a.pdf", "PDF", true}, {"", "b one.djvu", "DJVU", true}}},
        FileFieldCase{
            "SeveralPlain", "a.pdf; b.pdf;", {{"", "a.pdf", "", false}, {"", "b.pdf", "", false}}},
        FileFieldCase{"EscapedSemicolon", "a\\;b.pdf", {{"", "a;b.pdf", "", false}}},
        FileFieldCase{"Blank", " ; ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A field before the append, the path to add and the whole field expected after it.
struct AppendCase {
  const char* name;
  const char* field;
  const char* path;
  const char* result;
};

class FileFieldWithCases : public testing::TestWithParam<AppendCase> {};

TEST_P(FileFieldWithCases, AddsTheDocumentInTheFieldsForm) {
  const AppendCase& c = GetParam();
  // The exact text is compared because it is what the user finds in the record.
  EXPECT_EQ(links::FileFieldWith(c.field, c.path), c.result);
  // What is written reads back as the document added.
  EXPECT_EQ(links::ParseFileField(links::FileFieldWith(c.field, c.path)).back().path, c.path);
}

// A plain field stays plain and a described one gets a described entry, with the extension in
// capitals as its type: b.djvu gives :b.djvu:DJVU. A path holding a colon, a semicolon or a
// backslash takes the described form even in an empty field, with those characters escaped.
// Without an extension the type is empty, but its colon remains. A separator already at the end of
// the field is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Appends, FileFieldWithCases,
    testing::Values(AppendCase{"IntoEmpty", "", "papers/a.pdf", "papers/a.pdf"},
                    AppendCase{"AfterPlain", "a.pdf", "b.pdf", "a.pdf;b.pdf"},
                    AppendCase{"AfterTrailingSeparator", "a.pdf ; ", "b.pdf", "a.pdf;b.pdf"},
                    AppendCase{"AfterDescribed", "Text:a.pdf:PDF", "b.djvu",
                               "Text:a.pdf:PDF;:b.djvu:DJVU"},
                    AppendCase{"PathWithColon", "", "/x/a:b.pdf", ":/x/a\\:b.pdf:PDF"},
                    AppendCase{"PathWithSemicolon", "", "a;b.pdf", ":a\\;b.pdf:PDF"},
                    AppendCase{"NoExtension", "", "notes\\x", ":notes\\\\x:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only folders are created here. The PDF files do not exist, so the answer may not depend on
// finding them.
TEST(PathForFileField, RelativeInsideTheDatabasesFolderElseAbsolute) {
  TempFolder folder;
  fs::create_directories(folder.Path() / "db" / "papers");
  fs::create_directories(folder.Path() / "elsewhere");
  const std::string db = folder / "db";
  // Paths outside the database's folder come back with symbolic links resolved. The expected base
  // must be resolved too, or the test would fail where the temporary folder is reached through a
  // link.
  const std::string base = fs::canonical(folder.Path()).generic_string();
  EXPECT_EQ(links::PathForFileField(folder / "db/papers/a.pdf", db), "papers/a.pdf");
  EXPECT_EQ(links::PathForFileField(folder / "db/a.pdf", db), "a.pdf");
  // The ".." is folded before the path is made relative: db/papers/../b.pdf lies directly in db.
  EXPECT_EQ(links::PathForFileField(folder / "db/papers/../b.pdf", db), "b.pdf");
  EXPECT_EQ(links::PathForFileField(folder / "elsewhere/a.pdf", db), base + "/elsewhere/a.pdf");
  // A folder whose name begins like the database's is not inside it.
  fs::create_directories(folder.Path() / "db2");
  EXPECT_EQ(links::PathForFileField(folder / "db2/a.pdf", db), base + "/db2/a.pdf");
}

TEST(PlacesToLook, RelativePathsStartAtTheDatabasesFolder) {
  using Places = std::vector<std::string>;
  // The second place is the same path with a slash put in front, for fields whose writer dropped
  // the first one.
  EXPECT_EQ(links::PlacesToLook("papers/a.pdf", "/data/refs"),
            (Places{"/data/refs/papers/a.pdf", "/papers/a.pdf"}));
  // Folding "../a.pdf" against /data/refs gives /data/a.pdf. A path that starts by going up gets
  // no second place.
  EXPECT_EQ(links::PlacesToLook("../a.pdf", "/data/refs"), (Places{"/data/a.pdf"}));
  EXPECT_EQ(links::PlacesToLook("/abs/a.pdf", "/data/refs"), (Places{"/abs/a.pdf"}));
  EXPECT_EQ(links::DatabaseFolder("/data/refs/my.bib"), "/data/refs");
}

// Runs RecordLinks against a real document whose file lies in the subfolder refs, with a recorder
// in place of the desktop. A test calls Open with one record, acts through Links and then reads
// m_opener and m_messages. Open clears the messages but not the opener, so opened addresses add up
// when one test opens several records.
class RecordLinksTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions));
    m_doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                          m_folder / "Litmark.bib");
    fs::create_directories(m_folder.Path() / "refs" / "papers");
    m_strBib = m_folder / "refs/refs.bib";
  }

  /// Opens a file of one record and makes it current.
  void Open(const std::string& record) {
    WriteBytes(m_strBib, record);
    ASSERT_TRUE(m_doc->OnOpenDocument(m_strBib));
    m_doc->SetPathName(m_strBib, false);
    // Makes the record the current one, so that its values are in m_work, where FileField looks
    // for them.
    m_doc->m_records.GoToNumber(1, true);
    m_messages.Clear();
  }
  // Made anew for each call, so it works with the path and the record as they are at that moment.
  RecordLinks Links() {
    return RecordLinks(m_doc->m_records, m_doc->GetPathName(), m_messages, m_opener);
  }
  // Reads the field from the working copy, so an attached file shows here before the record is
  // stored.
  std::string FileField() {
    return std::string(FieldSlots(m_doc->m_records, "file").ValueOf(m_doc->m_records.m_work));
  }
  // The form in which AttachFile writes a file outside the database's folder. weakly_canonical
  // also accepts a path whose last parts do not exist.
  std::string Canonical(const std::string& name) {
    return fs::weakly_canonical(m_folder / name).string();
  }

  TempFolder m_folder;
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  RecordingLinkOpener m_opener;
  std::unique_ptr<CLitmarkDoc> m_doc;
  std::string m_strBib;
};

TEST_F(RecordLinksTest, OpenLinkPrefersTheDoiToTheUrl) {
  // Both fields would give an address, so the list shows which one won. The doi: prefix is dropped
  // and the blank becomes %20.
  Open("@article{a, title={T}, doi={doi:10.1000/a b}, url={https://x.org/a}}\n");
  ASSERT_TRUE(Links().HasLink());
  Links().OpenLink();
  EXPECT_EQ(m_opener.m_urls, std::vector<std::string>{"https://doi.org/10.1000/a%20b"});
  EXPECT_TRUE(m_messages.m_entries.empty());
}

TEST_F(RecordLinksTest, OpenLinkTakesTheUrlWithoutADoiAndExpandsAMacro) {
  Open("@string{site = {https://x.org/}}\n@article{a, title={T}, url = site # {a\\_b}}\n");
  Links().OpenLink();
  EXPECT_EQ(m_opener.m_urls, std::vector<std::string>{"https://x.org/a_b"});
}

TEST_F(RecordLinksTest, OpenLinkSaysWhyItOpensNothing) {
  // The three records fail at different points: a scheme that is not allowed, a DOI of the wrong
  // form, and a good address that the desktop does not open. Each message quotes the value
  // concerned, and Open clears the list between them.
  Open("@article{a, title={T}, url={file:///usr/bin/xterm}}\n");
  Links().OpenLink();
  EXPECT_TRUE(m_opener.m_urls.empty());
  ASSERT_EQ(m_messages.m_entries.size(), 1u);
  EXPECT_EQ(m_messages.m_entries[0].text,
            "The url file:///usr/bin/xterm is not a web address (http, https or ftp); Litmark "
            "opens only those.");

  Open("@article{a, title={T}, doi={unknown}}\n");
  Links().OpenLink();
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{"The DOI unknown does not have the form 10.NNNN/suffix."});

  Open("@article{a, title={T}, url={https://x.org}}\n");
  // Makes the recorder report failure, as a desktop without a program for the address would.
  m_opener.m_bOpens = false;
  Links().OpenLink();
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{"The desktop could not open https://x.org."});
}

TEST_F(RecordLinksTest, WithoutDoiOrUrlThereIsNoLink) {
  // A DOI of blanks counts as no DOI. Links and files are judged apart, so the file entry is still
  // found.
  Open("@article{a, title={T}, doi={ }, file={a.pdf}}\n");
  EXPECT_FALSE(Links().HasLink());
  EXPECT_TRUE(Links().HasFiles());
  Open("@article{a, title={T}}\n");
  EXPECT_FALSE(Links().HasFiles());
}

TEST_F(RecordLinksTest, OpenFileOpensEachDocumentFoundAndNamesEachMissingOne) {
  WriteBytes(m_folder / "refs/papers/a.pdf", "%PDF");
  WriteBytes(m_folder / "b.djvu", "AT&T");
  const std::string absolute = m_folder / "b.djvu";
  // Four entries in mixed forms: a relative path that exists, one that is missing, a plain
  // absolute path and a web address with its colon escaped. The missing one may not stop those
  // after it.
  Open("@article{a, title={T}, file={Full Text:papers/a.pdf:PDF;:gone.pdf:PDF;" + absolute +
       ";Online:https\\://x.org/c.pdf:URL}}\n");
  Links().OpenFiles();
  EXPECT_EQ(m_opener.m_files, (std::vector<std::string>{m_folder / "refs/papers/a.pdf", absolute}));
  // An entry whose path is a web address goes to the opener as a URL and is not looked for on
  // disk.
  EXPECT_EQ(m_opener.m_urls, std::vector<std::string>{"https://x.org/c.pdf"});
  // The two places named are those PlacesToLook gives for gone.pdf: beside the database and under
  // the root.
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{"gone.pdf was not found; looked for it at " +
                                     (m_folder / "refs/gone.pdf") + " and at /gone.pdf."});
  EXPECT_EQ(m_messages.m_entries[0].kind, Kind::Warning);
}

TEST_F(RecordLinksTest, OpenFileFindsAPathWhoseFirstSlashWasLeftOut) {
  WriteBytes(m_folder / "a.pdf", "%PDF");
  // As written, the path is looked for under refs first, where nothing lies. The second place puts
  // the slash back and finds the file, and the miss at the first is not reported.
  const std::string written = (m_folder / "a.pdf").substr(1);  // "tmp/.../a.pdf"
  Open("@article{a, title={T}, file={:" + written + ":pdf}}\n");
  Links().OpenFiles();
  EXPECT_EQ(m_opener.m_files, std::vector<std::string>{m_folder / "a.pdf"});
  EXPECT_TRUE(m_messages.m_entries.empty());
}

TEST_F(RecordLinksTest, OpenFileNeverHandsOverAProgram) {
  WriteBytes(m_folder / "refs/run.sh", "#!/bin/sh\n");
  // The execute bit marks run.sh as a program. app.desktop gets no such bit here and must be
  // refused all the same, since a desktop entry can name a command to run.
  fs::permissions(m_folder / "refs/run.sh", fs::perms::owner_exec, fs::perm_options::add);
  WriteBytes(m_folder / "refs/app.desktop", "[Desktop Entry]\n");
  Open("@article{a, title={T}, file={run.sh;app.desktop}}\n");
  Links().OpenFiles();
  EXPECT_TRUE(m_opener.m_files.empty());
  // Both refusals come in one message, a line for each file, so the user has a single box to
  // close.
  EXPECT_EQ(
      m_messages.Texts(),
      std::vector<std::string>{m_folder / "refs/run.sh" +
                               " is a program, not a document; Litmark does not start programs.\n" +
                               m_folder / "refs/app.desktop" +
                               " is a program, not a document; Litmark does not start programs."});
}

TEST_F(RecordLinksTest, AttachFileWritesThePathRelativeToTheDatabase) {
  WriteBytes(m_folder / "refs/papers/new.pdf", "%PDF");
  // Book has no file field in the default definitions: the type gets one.
  Open("@book{b, title={T}, publisher={P}}\n");
  // -1 means that the type has no slot for the field, so AttachFile has to add one before it can
  // store the path.
  ASSERT_EQ(FieldSlots(m_doc->m_records, "file").SlotOf(m_doc->m_records.m_work.m_nType), -1);
  m_chooser.m_openAnswer = m_folder / "refs/papers/new.pdf";
  ASSERT_TRUE(Links().AttachFile(m_chooser));
  EXPECT_EQ(FileField(), "papers/new.pdf");
  ASSERT_EQ(m_chooser.m_openRequests.size(), 1u);
  // The chooser starts in the database's folder, where a chosen file gets a relative path.
  EXPECT_EQ(m_chooser.m_openRequests[0].initialPath, m_folder / "refs");
  // The title and publisher keep their places.
  EXPECT_EQ(std::string(FieldSlots(m_doc->m_records, "title").ValueOf(m_doc->m_records.m_work)),
            "T");

  // A second document is added after the first, one outside absolutely.
  WriteBytes(m_folder / "other.pdf", "%PDF");
  m_chooser.m_openAnswer = m_folder / "other.pdf";
  ASSERT_TRUE(Links().AttachFile(m_chooser));
  // other.pdf lies above refs, so its full resolved path is written. Neither path needs escaping,
  // which keeps the field in the plain form.
  EXPECT_EQ(FileField(), "papers/new.pdf;" + Canonical("other.pdf"));

  // The same document again changes nothing.
  m_chooser.m_openAnswer = m_folder / "refs/papers/new.pdf";
  // The duplicate is recognised although it is now the first of two entries. False means that the
  // field was left as it was, the same answer as for a cancelled chooser.
  EXPECT_FALSE(Links().AttachFile(m_chooser));
  EXPECT_EQ(FileField(), "papers/new.pdf;" + Canonical("other.pdf"));

  // Cancelled: nothing changes.
  m_chooser.m_openAnswer.reset();
  EXPECT_FALSE(Links().AttachFile(m_chooser));
}

TEST_F(RecordLinksTest, AnAttachedPathWithSeparatorsSurvivesSaveAndOpen) {
  // The name holds each character that has a meaning in the field: a colon, a semicolon and a
  // backslash (doubled only for C++). It is written as :papers/a\:b\;c\\d.pdf:PDF and must survive
  // the BibTeX writer and reader too.
  WriteBytes(m_folder / "refs/papers/a:b;c\\d.pdf", "%PDF");
  Open("@article{a, title={T}, file={Text:x.pdf:PDF}}\n");
  m_chooser.m_openAnswer = m_folder / "refs/papers/a:b;c\\d.pdf";
  ASSERT_TRUE(Links().AttachFile(m_chooser));
  // The attached path is still only in the working copy. Storing the record puts it into the
  // database, so that the save writes it.
  m_doc->m_records.StoreRecord();
  ASSERT_TRUE(m_doc->OnSaveDocument(m_strBib));
  // Puts the saved bytes back under the same name and reads them, so the values below come from
  // the file and not from memory.
  Open(ReadBytes(m_strBib));
  EXPECT_EQ(links::ParseFileField(FileField()),
            (std::vector<links::LinkedFile>{{"Text", "x.pdf", "PDF", true},
                                            {"", "papers/a:b;c\\d.pdf", "PDF", true}}));
  Links().OpenFiles();
  // x.pdf was never created, so only the attached file reaches the opener.
  EXPECT_EQ(m_opener.m_files, std::vector<std::string>{m_folder / "refs/papers/a:b;c\\d.pdf"});
}

}  // namespace
